// The program with its survey library, for widget tests: the main window started on a
// private data folder, the read wizard and the list of surveys played from scripts.
#pragma once

#include <QPushButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_view.h"
#include "app/main_window.h"
#include "core/data_locations.h"
#include "ingest/ui/drop_edit.h"
#include "ingest/ui/read_panel.h"
#include "ingest/ui/read_wizard.h"
#include "ingest/ui/wizard_pages.h"
#include "panel/ui/main_panel.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"
#include "surveys/survey_library.h"
#include "surveys/ui/current_survey.h"
#include "surveys/ui/survey_list_dialog.h"

namespace mireva::test {

class SurveysUi : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainPanel::setJudgementDialogHook([this](ui::MainPanel&) { ++judgementDialogs; });
    }
    void TearDown() override {
        ui::MainPanel::setJudgementDialogHook({});
        ui::ReadWizard::setPageRunner({});
        ui::SurveyListDialog::setRunner({});
    }

    DataLocations locations() const { return DataLocations(dir.dataFolder()); }

    // The sample's settings (property サンプル集合住宅, its standard values) as the user's.
    void useSampleSettings() {
        std::filesystem::copy_file(sourcePath("samples/site/Mireva.ini"), locations().settingsFile(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The program started, its library opened and its outcome told.
    std::unique_ptr<ui::MainWindow> start() {
        auto window = std::make_unique<ui::MainWindow>();
        window->show();
        window->view()->surveys()->waitUntilOpen();
        return window;
    }

    // A reading run through the wizard, paths typed.
    static void read(ui::MainWindow& window, const std::filesystem::path& table, const std::filesystem::path& folder) {
        ui::ReadWizard::setPageRunner([=](QDialog& page) {
            if (auto* first = qobject_cast<ui::LocationTablePage*>(&page)) {
                first->edit()->setText(QString::fromStdString(table.string()));
                first->nextButton()->click();
            } else if (auto* second = qobject_cast<ui::DataFolderPage*>(&page)) {
                second->edit()->setText(QString::fromStdString(folder.string()));
                second->startButton()->click();
            }
            return page.result();
        });
        window.view()->readPanel()->startButton()->click();
        ui::ReadWizard::setPageRunner({});
    }
    static void readSample(ui::MainWindow& window) {
        read(window, sourcePath("samples/site/list.csv"), sourcePath("samples/site/data"));
    }

    // A menu entry that opens the list of surveys, the list played by `script`.
    static void withList(QAction* entry, const std::function<void(ui::SurveyListDialog&)>& script) {
        ui::SurveyListDialog::setRunner([&](ui::SurveyListDialog& dialog) {
            script(dialog);
            return dialog.result();
        });
        entry->trigger();
        ui::SurveyListDialog::setRunner({});
    }

    static SurveyLibrary& libraryOf(ui::MainWindow& window) { return window.view()->surveys()->library(); }
    static std::vector<SurveyListing> listOf(ui::MainWindow& window) {
        std::vector<SurveyListing> all;
        libraryOf(window).list(all);
        return all;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    int judgementDialogs = 0;
};

}  // namespace mireva::test
