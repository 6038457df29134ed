// Lists that a command and its page share: the command keeps the items in an option as JSON text, the page
// shows them and edits or removes items (its SetListOption ends the command's wait with "options"); after
// the command changes a list it calls the page's ListChanged(name).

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

// Calls the page's function, when a page is showing.  A page still loading shows the options once it
// has loaded (its Initialize), so a call it cannot take yet is left.
function TellPage(functionName, argument) {
    try {
        var page = qor.ui.commandUI;
        if (page)
            page[functionName](argument);
    } catch (e) {
    }
}
