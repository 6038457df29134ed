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

// For a page's number field: the number typed in it becomes the option, and with tell the command is told
// (SetOption).  An emptied field, or one holding no number, sends nothing: the command keeps the option it
// has, or its default when it has none, and the field shows that again, as it showed it before the edit.
function SetNumberOption(name, input, tell) {
    var text = String(input.value).trim();
    var value = text === "" ? NaN : Number(text);
    if (!isFinite(value)) {
        var kept = Option(name);
        input.value = typeof kept == "number" ? kept : FieldValueBeforeEdit(input);
        return;
    }
    if (tell)
        SetOption(name, value);
    else
        qor.command.setOption(name, value);
}

// A field is typed into only once it has the focus: what it showed then is what it showed before the edit
// (the system's inputs hold their own input element, so the focused element may lie inside the field).
var s_FocusedField = null;
document.addEventListener("focus", function (event) {
    s_FocusedField = { element: event.target, value: event.target.value };
}, true);

function FieldValueBeforeEdit(input) {
    if (s_FocusedField && (s_FocusedField.element === input || input.contains(s_FocusedField.element)))
        return s_FocusedField.value;
    return input.defaultValue;
}

// For command pages showing a list that their command keeps in an option as JSON text: its items, [] when
// there are none.
function ListOption(name) {
    var items = [];
    try {
        items = JSON.parse(Option(name));
    } catch (e) {
    }
    return items instanceof Array ? items : [];
}

// The list as the page changed it, and the command told.
function SetListOption(name, items) {
    SetOption(name, JSON.stringify(items));
}

// The list option's items as rows of the table: each row with the name describe(item, i) gives it, a
// number to edit when it gives a change function (value: the number shown, change(number): the item
// edited; id: the table's id, "Value" and the row's index), and a Remove (id: the table's id, "Remove"
// and the row's index).  A row it marks shown is highlighted; one it gives a show function for shows on a
// click on its name; removed(), when given, runs once it is removed.  Edits and removals are kept and the
// command told.
function ShowPageList(tableId, name, describe) {
    var table = document.getElementById(tableId);
    while (table.rows.length > 0)
        table.deleteRow(0);
    var items = ListOption(name);
    var again = function () { ShowPageList(tableId, name, describe); };
    items.forEach(function (item, i) {
        var about = describe(item, i);
        var row = table.insertRow(-1);
        if (about.shown)
            row.className = "on";
        var label = row.insertCell(-1);
        label.textContent = about.name;
        label.style.whiteSpace = "nowrap";
        if (about.show)
            label.onclick = function () { about.show(); again(); };
        if (about.change) {
            var input = document.createElement("input");
            input.id = tableId + "Value" + i;
            input.type = "number";
            input.min = "0";
            input.step = "0.1";
            input.style.width = "7em";
            var shown = typeof about.value == "number" ? Number(about.value.toPrecision(6)) : about.value;
            input.value = shown;
            // An emptied value, or one holding no number, leaves the item as it was.
            input.onchange = function () {
                var value = String(input.value).trim() === "" ? NaN : Number(input.value);
                if (!isFinite(value)) {
                    input.value = shown;
                    return;
                }
                shown = value;
                about.change(value);
                SetListOption(name, items);
            };
            row.insertCell(-1).appendChild(input);
        }
        var remove = document.createElement("button");
        remove.id = tableId + "Remove" + i;
        remove.textContent = "Remove";
        remove.onclick = function () {
            items.splice(i, 1);
            if (about.removed)
                about.removed();
            SetListOption(name, items);
            again();
        };
        row.insertCell(-1).appendChild(remove);
    });
}
