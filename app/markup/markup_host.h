#pragma once

#include <string>

#include "markup_settings.h"

class CVORNBaseApplicationInterface;
struct SDllSaveOptions;

// The message boxes the markup shows: an OK button and the icon.
enum eVORNMarkupMessage : int { VORN_MARKUP_ERROR = 0, VORN_MARKUP_EXCLAMATION = 1 };

// What the markup asks of the program: the main window's markup defaults and last file
// directory, the loading and saving of markup files, the file dialogs, the message boxes, the
// busy cursor and the title of the document window. The adapter over the program services
// implements it ("no main window" when none are installed); tests give a fake. Texts and paths
// are the file system's bytes.
class CVORNMarkupHost {
 public:
  virtual ~CVORNMarkupHost() = default;
  virtual bool HasMainWindow() = 0;
  // Copies the main window's defaults into settings; false, nothing copied, without one.
  virtual bool GetMarkupDefaults(SVORNMarkupSettings& settings) = 0;
  virtual void SetMarkupDefaults(SVORNMarkupSettings const& settings) = 0;
  virtual std::string GetLastFileDirectory() = 0;
  // The title of the document window the view lives in; false when it lives in none.
  virtual bool GetDocumentTitle(std::string& title) = 0;
  // The file dialogs, parented to the view; false when the user cancels.
  virtual bool ChooseOpenFile(std::string const& message, std::string const& directory,
                              std::string const& wildcard, std::string& path) = 0;
  virtual bool ChooseSaveFile(std::string const& message, std::string const& directory,
                              std::string const& defaultName, std::string const& wildcard,
                              std::string& path) = 0;
  // A message box with an OK button and the icon, without a parent window.
  virtual void Message(std::string const& text, std::string const& caption,
                       eVORNMarkupMessage icon) = 0;
  // The main window's load of a file into an open document.
  virtual bool LoadFileInto(std::string const& path, CVORNBaseApplicationInterface* document) = 0;
  // The main window's save dispatcher, without a parent dialog.
  virtual bool SaveConverted(bool& proceed, SDllSaveOptions* options) = 0;
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
};
