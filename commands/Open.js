// Open: opens the file named after the command ("Open <path>", as the recent files menu gives it, with
// "template" or "readonly" after the name to open it so), or else asks for one; either way it first asks
// whether to save the changes of the current document.
qor.geometryDatabase.open(qor.command.getCommandLineParams());
