// Lists that a command and its page share: the command keeps the items in an option as JSON text, the page
// shows them and edits or removes items (its SetListOption ends the command's wait with "options"); after
// the command changes a list it tells the page through the page's ListChanged(name)
// (TellPage).

// The items of the list option, [] when there are none.
function ReadPageList(name) {
    var items = [];
    try {
        items = JSON.parse(qor.command.getOption(name));
    } catch (e) {
    }
    return items instanceof Array ? items : [];
}

// The items kept and the page told.
function WritePageList(name, items) {
    qor.command.setOption(name, JSON.stringify(items));
    TellPage("ListChanged", name);
}

// Calls the page's function, when a page is showing.
function TellPage(functionName, argument) {
    var page = null;
    try {
        page = qor.ui.commandUI;
    } catch (e) {
    }
    if (page)
        page[functionName](argument);
}
