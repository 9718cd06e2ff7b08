#pragma once

class QApplication;

// The program's graphite look on Qt's Fusion style, with upright captions on
// the side tabs. Returns false when the base style is not available; the
// application then keeps the system's look.
bool applyGraphiteStyle(QApplication &app);

// Tabs standing at the side of the main window: 70 along the side, 25 across.
constexpr int SideTabLength = 70;
constexpr int SideTabThickness = 25;
