// The document view's drawer-thread registry: pause, resume, stop and the two queries.

#include "child_canvas.h"

void CVORNChildCanvas::PauseDrawing() {}
void CVORNChildCanvas::ResumeDrawing() {}
void CVORNChildCanvas::StopDrawing() {}
bool CVORNChildCanvas::IsDrawing() { return false; }
bool CVORNChildCanvas::IsDrawingPaused() { return false; }
