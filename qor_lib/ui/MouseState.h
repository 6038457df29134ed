#pragma once

// Taking back the hovered and pressed states of a page's elements, for when
// the mouse went elsewhere without the page hearing of it: a press opened a
// popup, which then got the release and the moves.
//
// The engine keeps these states to itself; what resets them is what resets
// them for a real mouse: a move and a release outside the page's view.  The
// page hears neither: their mouse events (and a click) are swallowed.

class QWebFrame;
class UIPanel;

// Elements of the page of the frame lose their hovered, respectively pressed, state.
void ClearHovered(QWebFrame* frame);
void ClearActive(QWebFrame* frame);
// The same for the page of every panel.
void ClearHovered();
void ClearActive();

// Ends the press in progress in the panel's page (mouse capture, the click
// and any drag, which also ends the pressed states); with clearStates the
// hovered states go too.
void ClearMouseState(UIPanel* panel, bool clearStates);
