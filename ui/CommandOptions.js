// For command pages: an option the page or an earlier run of its command set, or undefined when none did
// (qor.command.getOption throws for an option never set, as it does on a command's first run).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
