// For command pages: an option the page or an earlier run of its command set, or undefined when none did
// (qor.command.getOption throws for an option never set, as it does on a command's first run).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}

// For command pages whose command reads its options while it runs: the option set, and the command told
// (its wait ends with the event "options"), so that it takes the option in at once.
function SetOption(name, value) {
    qor.command.setOption(name, value);
    qor.ui.fireUIEvent("options");
}
