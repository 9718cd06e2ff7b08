#pragma once

class QWidget;

// Completes what a form file cannot say in Qt's terms: font heights in
// pixels ("fontPx"), and the column widths of report lists with their
// upper limits ("columnWidths", "columnMaxWidths", comma-separated).
// Applied to `root` and everything inside it, parents before children.
void applyDesignProperties(QWidget *root);
