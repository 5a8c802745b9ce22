#pragma once

#include <wx/spinctrl.h>
#include <wx/wizard.h>
#include <wx/wx.h>

#include <vector>

#include "layer_display_settings.h"

class CVORNChildCanvas;
class CVORNLayerSettingsWizard;
class CVORNLayerSettingsWizardPage;

// The narrow window beside the rows of a settings page that shows only a vertical scroll bar.
// Its scroll events go to its page.
class CVORNLayerSettingsWizardPageScrollWindow : public wxWindow {
 public:
  explicit CVORNLayerSettingsWizardPageScrollWindow(CVORNLayerSettingsWizardPage* page);

 private:
  void OnScroll(wxScrollWinEvent& event);
  void OnCommandScroll(wxScrollEvent& event);

  CVORNLayerSettingsWizardPage* page = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The base of the wizard's four pages (1 "What to do?", 2 by number, 3 by name, 4 save). The two
// settings pages show the wizard's records ten rows at a time; row r shows the record at the
// first shown record plus r. The page keeps that first shown record itself (GTK has moved its
// bar already when a scroll event arrives) and writes it back to the bar.
class CVORNLayerSettingsWizardPage : public wxWizardPage {
 public:
  static constexpr int kRows = 10;
  // Ids of the row controls (the column's id plus the row) and of the page buttons.
  static constexpr int kColourId = 3100;
  static constexpr int kFillId = 3150;
  static constexpr int kVisibilityId = 3200;
  static constexpr int kDeleteId = 3250;
  static constexpr int kLayerIdId = 3300;
  static constexpr int kLayerNameId = 3350;
  static constexpr int kDisplayNameId = 3400;
  static constexpr int kFileNumberId = 3450;
  static constexpr int kDataTypeId = 3500;
  static constexpr int kCreateLayerId = 3800;
  static constexpr int kAllOnId = 1167;
  static constexpr int kAllOffId = 1168;
  static constexpr int kRefreshCommand = 2510;

  CVORNLayerSettingsWizardPage();
  CVORNLayerSettingsWizardPage(CVORNLayerSettingsWizard* wizard, int pageNumber);
  ~CVORNLayerSettingsWizardPage() override;

  wxWizardPage* GetPrev() const override;
  wxWizardPage* GetNext() const override;
  // Fills the ten rows from the wizard's records; with updateScrollBar the bar is set to the
  // first shown record. False, the rows unchanged, without rows or wizard, or for a first shown
  // record outside a non-empty list.
  virtual bool RefreshRows(bool updateScrollBar);
  // Shows the record (defaults for an index outside the list) in the row; false above row 9.
  virtual bool FillRow(unsigned row, int recordIndex);
  virtual bool EnableRow(unsigned row);
  virtual bool DisableRow(unsigned row);

  int GetPageNumber() const { return pageNumber; }
  CVORNLayerSettingsWizard* GetWizard() const { return wizard; }
  int GetFirstShown() const { return firstShown; }
  // The first shown record back to 0 when it is not within count records (none of them).
  void ResetFirstShownOutside(int count) {
    if (firstShown < 0 || (count > 0 && firstShown >= count)) firstShown = 0;
  }
  CVORNLayerSettingsWizardPageScrollWindow* GetScrollWindow() const { return scrollBarWindow; }
  // The scroll step of a window scroll event of the page or its scroll window.
  void OnScroll(wxScrollWinEvent& event);
  void OnCommandScroll(wxScrollEvent& event);

 protected:
  // The header cells before and after a page's own columns, and a row's shared controls.
  void AddLeadingHeader(wxFlexGridSizer* grid);
  void AddTrailingHeader(wxFlexGridSizer* grid);
  void AddFileNumber(wxFlexGridSizer* grid, int row);
  void AddSwatchColumns(wxFlexGridSizer* grid, int row);
  // The grid beside the scroll window, "Create new layer" below, the page's sizer.
  void FinishRowsPage(wxFlexGridSizer* grid);
  wxSpinCtrl* MakeSpin(int id, int minimum, int maximum, wxString const& widest);
  wxTextCtrl* MakeText(int id);
  // The row of a control's id in the column starting at first, or -1.
  static int RowOf(int id, int first);
  // The record index a row handler works on, or -1 (no rows, no wizard, outside the list).
  int RecordOfRow(int row) const;
  // A number column's change: the typed value, clamped and shown again when it was outside,
  // goes into the row's record through store (the new-layer fields' rules).
  using FSpinStore = int (*)(int value, CVORNLayerDisplaySettings& record);
  void StoreSpin(int row, wxSpinCtrl* spin, FSpinStore store);
  // Writes a changed record back.
  void Store(int index, CVORNLayerDisplaySettings const& record);
  // A record shown in a row: the wizard's, or the default with black solid fill.
  CVORNLayerDisplaySettings ShownRecord(int recordIndex) const;
  // Sets the bar to first shown record, thumb ten, range max(n, 10) and shows the window.
  void WriteScrollBar();
  // Whether FillRow is setting the row's controls: every row handler ignores the events.
  bool IsFilling() const { return filling; }
  // A text field's typing limit: refuses text beyond kVORNNewLayerTextMax characters that
  // grew from a shorter one; text the program sets is shown whole.
  bool RefuseLongTyping(wxTextCtrl* ctrl, wxString& held);

  CVORNLayerSettingsWizard* wizard = nullptr;
  int pageNumber = 0;
  wxSpinCtrl* fileNumberCtrls[kRows] = {};
  wxBitmapButton* colourButtons[kRows] = {};
  wxBitmapButton* fillButtons[kRows] = {};
  wxCheckBox* visibleChecks[kRows] = {};
  wxButton* deleteButtons[kRows] = {};
  CVORNLayerSettingsWizardPageScrollWindow* scrollBarWindow = nullptr;
  wxButton* createLayerButton = nullptr;
  int firstShown = 0;
  bool filling = false;
  bool choosing = false;  // a colour chooser, the fill editor or the new-layer dialog runs

 private:
  void OnRefresh(wxCommandEvent& event);
  void OnFileNumber(wxCommandEvent& event);
  void OnColourButton(wxCommandEvent& event);
  void OnFillButton(wxCommandEvent& event);
  void OnVisibility(wxCommandEvent& event);
  void OnDeleteRow(wxCommandEvent& event);
  void OnAllOn(wxCommandEvent& event);
  void OnAllOff(wxCommandEvent& event);
  void OnCreateLayer(wxCommandEvent& event);

  wxDECLARE_DYNAMIC_CLASS(CVORNLayerSettingsWizardPage);
  wxDECLARE_EVENT_TABLE();
};

// Page 1, "What to do?": edit the active window's settings, create new ones by number or by
// name, or load a file chosen with "Browse...".
class CVORNLayerSettingsWizardPage_InitialSelection : public CVORNLayerSettingsWizardPage {
 public:
  static constexpr int kChoiceId = 2500;
  static constexpr int kFileNameId = 2501;
  static constexpr int kBrowseId = 2502;

  explicit CVORNLayerSettingsWizardPage_InitialSelection(CVORNLayerSettingsWizard* wizard);
  // The selected item 0 to 3, -1 without the radio box.
  int GetChoice() const;
  void SetChoice(int item);
  wxString GetFileName() const;
  void ClearFileName();
  wxRadioBox* GetRadioBox() const { return radioBox; }
  wxTextCtrl* GetFileNameText() const { return fileNameText; }
  wxButton* GetBrowseButton() const { return browseButton; }

 private:
  void OnChoice(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void EnableFileChoice(bool enable);

  wxRadioBox* radioBox = nullptr;
  wxTextCtrl* fileNameText = nullptr;
  wxButton* browseButton = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// Page 2: the records by number, with file number, ID, data type and display name columns.
class CVORNLayerSettingsWizardPage_LayerSettingsById : public CVORNLayerSettingsWizardPage {
 public:
  explicit CVORNLayerSettingsWizardPage_LayerSettingsById(CVORNLayerSettingsWizard* wizard);
  bool FillRow(unsigned row, int recordIndex) override;
  bool EnableRow(unsigned row) override;
  bool DisableRow(unsigned row) override;

 private:
  void OnLayerId(wxCommandEvent& event);
  void OnDataType(wxCommandEvent& event);
  void OnDisplayName(wxCommandEvent& event);

  wxSpinCtrl* layerIdCtrls[kRows] = {};
  wxSpinCtrl* dataTypeCtrls[kRows] = {};
  wxTextCtrl* displayNameCtrls[kRows] = {};
  wxString typedNames[kRows];  // each display name as last accepted, for the typing limit

  wxDECLARE_EVENT_TABLE();
};

// Page 3: the records by name, with file number and layer name columns.
class CVORNLayerSettingsWizardPage_LayerSettingsByName : public CVORNLayerSettingsWizardPage {
 public:
  explicit CVORNLayerSettingsWizardPage_LayerSettingsByName(CVORNLayerSettingsWizard* wizard);
  bool FillRow(unsigned row, int recordIndex) override;
  bool EnableRow(unsigned row) override;
  bool DisableRow(unsigned row) override;

 private:
  void OnLayerName(wxCommandEvent& event);

  wxTextCtrl* layerNameCtrls[kRows] = {};
  wxString typedNames[kRows];

  wxDECLARE_EVENT_TABLE();
};

// Page 4: what Finish does: apply to the active window, save to a file, load it automatically.
class CVORNLayerSettingsWizardPage_SaveLayerSettings : public CVORNLayerSettingsWizardPage {
 public:
  static constexpr int kApplyId = 3860;
  static constexpr int kSaveToFileId = 3861;
  static constexpr int kBrowseId = 3862;
  static constexpr int kAutoLoadId = 3863;

  explicit CVORNLayerSettingsWizardPage_SaveLayerSettings(CVORNLayerSettingsWizard* wizard);

  wxCheckBox* applyToWindowCheck = nullptr;
  wxCheckBox* saveToFileCheck = nullptr;
  wxTextCtrl* fileNameText = nullptr;
  wxButton* browseButton = nullptr;
  wxCheckBox* autoLoadCheck = nullptr;

 private:
  void OnSaveToFileCheck(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);

  wxDECLARE_EVENT_TABLE();
};

// The modeless four-page wizard "Edit layer settings" over its own records. It is a child of the
// main window, looks the active document window up at every use (it keeps no window pointer),
// and destroys itself when it is closed, cancelled or finished. GUI thread only.
class CVORNLayerSettingsWizard : public wxWizard {
 public:
  explicit CVORNLayerSettingsWizard(int mode);
  ~CVORNLayerSettingsWizard() override;

  // Makes the page current (as going forward) and shows the wizard without making it modal;
  // false for no such page.
  bool Start(int page);
  // Page 1 to 4, null for another number.
  CVORNLayerSettingsWizardPage* GetPage(int number);
  wxWizardPage* GetNextPage(int number);
  wxWizardPage* GetPrevPage(int number);
  // The record check: true when there is no problem or the user chose to go on.
  bool CheckRecords();
  // True when there are no records or the user agreed to remove them (they are then removed).
  bool ConfirmDiscard();
  // Appends the layer settings of the view (the active window's for null); false without one.
  bool ImportFromDocument(CVORNChildCanvas* canvas);
  // Applies the records to the view (the active window's for null); false without one.
  bool ApplyToDocument(CVORNChildCanvas* canvas, bool redraw);
  bool RecordsToVector(std::vector<CVORNLayerDisplaySettings>& vector, bool merge) const;
  bool VectorToRecords(std::vector<CVORNLayerDisplaySettings> const& vector, bool merge);
  // RefreshRows(true) on the current page when it has rows.
  void RefreshCurrentPage();

  CVORNLayerSettingsWizardPage_InitialSelection* GetInitialPage() const { return page1; }
  CVORNLayerSettingsWizardPage_LayerSettingsById* GetByIdPage() const { return page2; }
  CVORNLayerSettingsWizardPage_LayerSettingsByName* GetByNamePage() const { return page3; }
  CVORNLayerSettingsWizardPage_SaveLayerSettings* GetSavePage() const { return page4; }
  // The view of the active document window and its file type, or null.
  static CVORNChildCanvas* ActiveView(int* fileType);

  int mode = 0;
  std::vector<CVORNLayerDisplaySettings> records;

 private:
  void OnCloseWindow(wxCloseEvent& event);
  void OnCancel(wxWizardEvent& event);
  void OnPageChanging(wxWizardEvent& event);
  void OnPageChanged(wxWizardEvent& event);
  void OnFinished(wxWizardEvent& event);
  bool LeaveInitialPage();
  bool LeaveSavePage();
  void ShowWrongFile(wxString const& text);

  CVORNLayerSettingsWizardPage_InitialSelection* page1 = nullptr;
  CVORNLayerSettingsWizardPage_LayerSettingsById* page2 = nullptr;
  CVORNLayerSettingsWizardPage_LayerSettingsByName* page3 = nullptr;
  CVORNLayerSettingsWizardPage_SaveLayerSettings* page4 = nullptr;
  int page4EnteredFrom = 2;

  wxDECLARE_EVENT_TABLE();
};

// The message boxes of the wizard.
extern const char kVORNWrongFileInvalid[];
extern const char kVORNWrongFileEmpty[];
