// The entry keypads of the value fields (NumericTextEntry.htm, PointTextEntry.htm).  Before the page
// loaded the native side set "TextInput" to the field, and for whole numbers "NoDecimalPoint" and, when
// they cannot be negative, "NoMinus".  Each key (a cell with "data-key") sends its text to the field;
// "OK" closes the keypad, which commits what was typed.
function Send(text) { if (window.TextInput) TextInput.onInput(text); }
function Done() { qorWindow.endDialog(0); }

document.addEventListener("DOMContentLoaded", function () {
  var point = document.getElementById("Point"), minus = document.getElementById("Minus");
  if (point && window.NoDecimalPoint === true) point.className = "Hidden";
  if (minus && window.NoMinus === true) minus.className = "Hidden";
  if (point && window.TextInput) point.textContent = TextInput.decimalPoint;
  Array.prototype.forEach.call(document.querySelectorAll("td[data-key]"), function (key) {
    // The field keeps its selection: pressing a key takes no focus.
    key.addEventListener("mousedown", function (event) { event.preventDefault(); });
    key.addEventListener("click", function () {
      if (key.className === "Hidden") return;
      var text = key.getAttribute("data-key");
      Send(text === "point" ? key.textContent : text === "back" ? "\b" : text);
    });
  });
  document.getElementById("OK").addEventListener("click", Done);
});
