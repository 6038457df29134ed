#pragma once

// Screenshots of the main window or a part of it: the view panel, the last clicked viewport or one of the
// four viewports.  Main thread only.

class QImage;

enum ScreenshotArea_Type : int
{
    ScreenshotArea_MainWindow = 0,
    ScreenshotArea_ViewPanel = 1,
    ScreenshotArea_LastViewport = 2,
    ScreenshotArea_Top = 3,
    ScreenshotArea_Front = 4,
    ScreenshotArea_Right = 5,
    ScreenshotArea_3D = 6,
};

// The words of the view object's "screenshot" method ("viewpanel", "lastviewport", "top", "front", "right",
// "3D", any letter case); anything else is the main window.
ScreenshotArea_Type ParseScreenshotArea(const wchar_t* word);

// Captures the pixels the screen shows in the area; the image is left as it was when no capture can be
// made (no main window with a view panel, nothing shown there).  flag has no effect on the capture.
void TakeScreenshot(int area, bool flag, QImage& image);
