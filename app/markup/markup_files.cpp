// Opening and saving markup files: the file dialogs, the probe that keeps the markup when the
// file is not one the markup library reads whole, and the save through the main window's save
// dispatcher.

#include <cstring>
#include <memory>

#include "application_interface.h"
#include "markup.h"
#include "vorn_options.h"

std::string VORNMarkupDefaultName(std::string const& title) {
  const size_t dot = title.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? title : title.substr(0, dot);
  return stem + "_markup";
}

bool CVORNMarkup::Open(bool add) {
  if (host == nullptr || !host->HasMainWindow() || document == nullptr) return false;
  std::string path;
  if (host->ChooseOpenFile(markup_texts::kOpenMessage, host->GetLastFileDirectory(),
                           markup_texts::kOpenWildcard, path)) {
    // The probe reads the whole file: a file it refuses is never loaded, and the markup stays.
    int type = 0;
    if (!document->CheckFile(path.c_str(), type) || type != FileLoaderTypeMarkup) {
      host->Message(markup_texts::kNotMarkup, "Error", VORN_MARKUP_ERROR);
      return false;
    }
    if (!add) {
      // Nothing the tool holds may outlive the entities.
      if (tool) tool->ReservedAction();
      DeleteAllEntities();
    }
    if (!host->LoadFileInto(path, document)) {
      host->Message(markup_texts::kCorrupted, "Error", VORN_MARKUP_ERROR);
      return false;
    }
    if (!ReadEntitiesFromDocument()) entities.clear();
  }
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkup::Save() {
  if (view == nullptr || document == nullptr) return false;
  if (entities.empty()) return false;
  std::string title;
  const std::string name =
      host != nullptr && host->GetDocumentTitle(title) ? VORNMarkupDefaultName(title) : "_markup";
  // Without a main window there is nowhere to save through: no dialog, nothing saved.
  if (host == nullptr || !host->HasMainWindow()) return true;
  std::string path;
  if (!host->ChooseSaveFile(markup_texts::kSaveMessage, host->GetLastFileDirectory(), name,
                            markup_texts::kSaveWildcard, path))
    return true;

  auto options = std::make_unique<SDllSaveOptions>();
  std::unique_ptr<char[]> fileName(new char[path.size() + 1]);
  std::memcpy(fileName.get(), path.c_str(), path.size() + 1);
  options->fileName = fileName.get();
  options->sourceInterface = document;
  options->sourceFileType = FileLoaderTypeMarkup;
  options->outputFileType = FileLoaderTypeMarkup;
  options->unitsGiven = false;
  options->userUnit = document->GetUnit(VORNUnitUser);
  options->metersPerUnit = document->GetUnit(VORNUnitMetersPerUnit);
  bool proceed = false;  // no conversion report is collected or shown
  host->BeginBusy();
  const bool saved = host->SaveConverted(proceed, options.get());
  host->EndBusy();
  if (!saved) host->Message(markup_texts::kSaveFailed, "Failure", VORN_MARKUP_EXCLAMATION);
  options->fileName = nullptr;
  return true;
}
