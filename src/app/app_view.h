// The view inside the main window: it holds the program's shared state (data
// locations, settings file, used-channel sets), the read panel and the main panel, one
// of them visible, and receives every request of the menu, the wizard and the panels.
// Each request is one short slot; the dialogs of the menu are opened from there.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/app_session.h"

class QAction;

namespace mireva::ui {

class ComparisonWindow;
class CurrentSurvey;
class MainPanel;
class ReadPanel;
class ReportPrinting;
class SettingsCache;

// Menu entries whose state or text the view sets.
struct ViewMenuEntries {
    QAction* print = nullptr;         // "印刷(&P)..."
    QAction* preview = nullptr;       // "印刷プレビュー(&V)"
    QAction* reportFormat = nullptr;  // "フォーマット１": the first format name
    QAction* undo = nullptr;          // "元に戻す(&U)", named after the step it undoes
    QAction* redo = nullptr;          // "やり直し(&R)"
    QAction* compare = nullptr;       // "測定記録と比較(&C)...": while a worksheet is shown
};

class AppView : public QWidget {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);
    ~AppView() override;

    AppSession& session() { return session_; }
    SettingsCache* settings() const { return settings_; }
    MainPanel* mainPanel() const { return mainPanel_; }
    ReadPanel* readPanel() const { return readPanel_; }
    // The survey library in the program (none in a build without it).
    CurrentSurvey* surveys() const { return surveys_; }
    // The comparison window while it is open.
    ComparisonWindow* comparison() const;

    // Called once by the frame after it built the menu: the format name into the menu,
    // and the print entries greyed.
    void attachMenu(const ViewMenuEntries& entries);
    // The entries that need a worksheet shown: printing, preview, the comparison.
    void setPrintEntriesEnabled(bool enabled);

    static QString title();  // "Mireva３　ver" and the version
    // The window's title: title(), then " - " and the property of the survey shown
    // ("Mireva３　ver3.2.0 - メゾン若葉"), when one with a property is shown.
    QString windowTitle() const;

    // Before the program quits: everything kept (the current survey saved). False when
    // the user chose to stay.
    bool readyToQuit();

signals:
    // The main panel has been shown after a reading run: the frame makes room for it.
    void mainPanelShown();
    // windowTitle() changed.
    void titleChanged();

public slots:
    // Requests of the read wizard and the main panel.
    void startWorksheet();
    void closeWorksheet();
    void printReport();
    void previewReport();
    void resetWorksheet();
    void exportExcel();

    // Menu entries.
    void openSurvey();
    void compareWithSurvey();
    void print();
    void printPreview();
    void printerSetup();
    void channelSettings();
    void reportDataForm();
    void locationTableEditor();
    void standardValues();
    void about();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The main panel in front with its worksheet, after a reading run or 開く.
    void showMainPanel();
    void closeComparison();

    AppSession session_;
    MainPanel* mainPanel_ = nullptr;
    ReadPanel* readPanel_ = nullptr;
    ViewMenuEntries menu_;
    SettingsCache* settings_ = nullptr;         // Mireva.ini as every window sees it
    std::unique_ptr<ReportPrinting> printing_;  // keeps the chosen printer and paper
    CurrentSurvey* surveys_ = nullptr;
    QPointer<ComparisonWindow> comparison_;
};

}  // namespace mireva::ui
