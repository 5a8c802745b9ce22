#pragma once

// A corpus file loaded through build/bin/libmodelapi.so as the program loads it, into a
// document of its own that goes with the object.

#include <string>
#include <vector>

#include "application_interface.h"
#include "dynlib.h"
#include "model_api.h"
#include "probe_runner.h"
#include "recording_callback.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"


inline bool CorpusAvailable() { return !gdsii_test::CorpusDirectory().empty(); }

class CCorpusDocument {
 public:
  // file: a path below the corpus directory.
  explicit CCorpusDocument(std::string const& file) {
    callback.askAnswer = false;  // a format question is not answered
    const std::string path = gdsii_test::CorpusDirectory() + "/" + file;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    SDllLoadOptions options;
    options.fileName = name.data();
    options.callback = &callback;
    SModelApi& api = SModelApi::Get();
    if (!api.IsBound()) return;
    if (api.load(&options, 1))
      doc = options.applicationInterface;
    else if (options.applicationInterface)
      api.release(&options.applicationInterface);
  }
  ~CCorpusDocument() {
    if (doc) SModelApi::Get().release(&doc);
  }
  CCorpusDocument(CCorpusDocument const&) = delete;
  CCorpusDocument& operator=(CCorpusDocument const&) = delete;

  std::vector<SVORNBaseEntity*> MainList() const {
    std::vector<SVORNBaseEntity*> list(doc->GetNumEntities(VORNEntityCategoryMain));
    if (!list.empty()) doc->GetEntities(int(list.size()), list.data(), VORNEntityCategoryMain);
    return list;
  }

  CVORNRecordingCallback callback;
  CVORNBaseApplicationInterface* doc = nullptr;
};
