// The second column of the source list: dates or sizes.
#include "app/TFanfileMainForm.h"
#include "ui_TFanfileMainForm.h"

bool TFanfileMainForm::ShowsSizes() const
{
    return ui->RadioGroupCopyFilesItem_1->isChecked();
}

void TFanfileMainForm::RadioGroupCopyFilesItemClick(QObject *)
{
    // The date and size views are applied here.
}
