/*
 * Shows one enlarged start button, centred by hand in the panel because it has no layout. Clicking
 * it runs the read wizard. When the wizard is finished, the panel stores both chosen paths and
 * emits startWorksheet. When it is cancelled, nothing changes.
 */
#include "ingest/ui/read_panel.h"

#include <QPushButton>
#include <QResizeEvent>

#include "uikit/dialog_units.h"
#include "ingest/ui/read_wizard.h"

namespace mireva::ui {

ReadPanel::ReadPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("readPanel");
    start_ = new QPushButton(QStringLiteral("読込処理開始"), this);
    start_->setObjectName("startReading");
    start_->resize(dluSize(140, 40));
    QFont f = start_->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    start_->setFont(f);
    connect(start_, &QPushButton::clicked, this, &ReadPanel::runWizard);
}

void ReadPanel::runWizard() {
    WizardPaths paths;
    // The pages stand in front of the panel: its button would show half covered.
    start_->hide();
    const bool finished = ReadWizard::run(window(), paths);
    start_->show();
    if (!finished) return;
    locationTablePath_ = paths.locationTable;
    dataFolderPath_ = paths.dataFolder;
    emit startWorksheet();
}

void ReadPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize s = start_->size();
    // Called on every resize, so the button stays centred while the panel's size changes.
    start_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

}  // namespace mireva::ui
