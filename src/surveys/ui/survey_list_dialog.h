// The list of the surveys kept in the library, in two uses:
// - "測定記録を開く" (ファイル → 測定記録を開く...): every survey, newest first; 開く (or a
//   double-click, or Enter) chooses the survey to make current; 削除 deletes one after a
//   question; エクスポート... writes one to a .mireva file, インポート... adds the survey of
//   such a file.
// - "測定記録と比較" (ファイル → 測定記録と比較...): every survey but the current one, those
//   of the current property first; 比較 chooses the earlier survey to compare with.
// Both have the search field, which keeps the surveys whose property, tester or one of
// whose place names holds the text typed, as it is typed. Texts from the library are
// shown through the same code page 932 conversion as the worksheet's.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "surveys/survey.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace mireva::ui {

class CurrentSurvey;
class SurveyListModel;

class SurveyListDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Open, Compare };

    SurveyListDialog(CurrentSurvey& surveys, Purpose purpose, QWidget* parent = nullptr);

    // The survey chosen with 開く or 比較, once the dialog was accepted.
    std::optional<SurveyId> chosen() const { return chosen_; }
    // Its listing.
    const std::optional<SurveyListing>& chosenListing() const { return chosenListing_; }

    // Shows the dialog modally; the runner set for tests takes it instead.
    int run();
    using Runner = std::function<int(SurveyListDialog&)>;
    static void setRunner(Runner runner) { runner_ = std::move(runner); }

    QLineEdit* searchField() const { return search_; }
    QTableView* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* chooseButton() const { return choose_; }  // 開く or 比較
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* closeButton() const { return close_; }

    // The listing of the list's row `row` (as filtered).
    const SurveyListing& listingAt(int row) const;
    int rowCount() const;
    // Selects the row of survey `id`; false when it is not listed.
    bool selectSurvey(SurveyId id);
    std::optional<SurveyId> selectedSurvey() const;

    // The buttons' work.
    void chooseSelected();
    void deleteSelected();
    void exportSelected();
    void importFile();

    // Texts, for the widget tests.
    static QString columnTitle(int column);
    static QString countText(int shown, int total);
    static QString emptyLibraryText();
    static QString deleteQuestion(const SurveyListing& listing);
    static QString shownCannotBeDeletedText();
    static QString deleteFailedText();
    static QString exportedText();
    static QString exportFailedText();
    static QString importedText();
    static QString importRefusedText();
    static QString noPropertyText();  // a survey without a property

private:
    // Reads the listings again and keeps survey `select` (or the one selected) selected.
    void reload(std::optional<SurveyId> select);
    void filter();
    void updateButtons();

    CurrentSurvey& surveys_;
    Purpose purpose_;
    std::optional<SurveyId> chosen_;
    std::optional<SurveyListing> chosenListing_;
    std::vector<SurveyListing> listings_;
    SurveyListModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* close_ = nullptr;
    static inline Runner runner_;
};

}  // namespace mireva::ui
