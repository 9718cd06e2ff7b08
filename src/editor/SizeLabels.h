#pragma once

namespace Ui {
class TFanfileMainForm;
}

// The busy indicator (取得中... with its Cancel button) and the note share
// one place under the source list and are shown alternately.
void showBusyIndicator(Ui::TFanfileMainForm *ui);
void showSizeNote(Ui::TFanfileMainForm *ui);
