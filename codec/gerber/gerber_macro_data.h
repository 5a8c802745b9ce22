#pragma once

// One aperture macro (AM): its name and its primitives in file order. The AM record lets it
// read the body and hands it to the file object, which keeps it by name; every aperture
// definition that names the macro then asks it for a new aperture entity (CreateAperture).
//
// Clear primitives (exposure 0) are cut out of the dark shapes before them by the document's
// polygon Booleans on scratch documents, so that the aperture holds only dark geometry; a dark
// shape after a clear one is not cut. A Boolean pass that cannot make its scratch documents, a macro of more than
// SGERBER_MacroBudget::booleanPrimitiveLimit primitives, and every instance once the file has
// spent its booleanPassLimit primitive passes take the plain pass, in which clear primitives
// are drawn dark. Instances stop making apertures once the file's macros have made shapeLimit
// shapes. Single-threaded; the scratch documents live for one call and are always returned.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGERBER_AperturePrimitive_Base;
class CGERBER_Aperture_Macro;
class CGERBER_File;
class CGERBER_Parser;
class SVORN2DBaseAperture;
class SVORN2DBaseEntity;

class CGERBER_ApertureMacroData {
 public:
  // The most characters of a primitive written over several lines, joined.
  static constexpr int kMaxJoinedPrimitive = 4095;

  CGERBER_ApertureMacroData(CGERBER_Parser* parser, CGERBER_File* file);
  virtual ~CGERBER_ApertureMacroData();
  CGERBER_ApertureMacroData(CGERBER_ApertureMacroData const&) = delete;
  CGERBER_ApertureMacroData& operator=(CGERBER_ApertureMacroData const&) = delete;

  // Reads the name from the current block (the AM block) and the body from the blocks after
  // it, up to the next block that begins with "%", to which the stream is set back. A
  // primitive whose block does not end with "*" continues on the following lines. False
  // without a closing "%" block (the rest of the input has then been read).
  virtual bool ReadData();
  // A new aperture entity named "ADD<code>_<name>" for the aperture's modifiers, owned by the
  // caller; null when the aperture names another macro or the instance makes no shape.
  virtual SVORN2DBaseAperture* CreateAperture(int code, CGERBER_Aperture_Macro* aperture);
  // Whether some primitive is clear for these variables.
  virtual bool DoesZeroExposureExist(std::vector<double>& variables);
  // Every primitive's entity in file order, exposures ignored; true.
  virtual bool CreateEntitiesWithoutZeroExposures(std::vector<SVORN2DBaseEntity*>& entities,
                                                  std::vector<double>& variables);
  // The dark shapes minus the clear shapes after them, as the Boolean service gives them;
  // false (nothing appended) when a scratch document cannot be made.
  virtual bool CreateEntitiesWithZeroExposures(std::vector<SVORN2DBaseEntity*>& entities,
                                               std::vector<double>& variables);

  std::string const& GetName() const { return name; }
  std::vector<std::unique_ptr<CGERBER_AperturePrimitive_Base>> const& GetPrimitives() const {
    return primitives;
  }

 private:
  void InitializeVariables() {}
  // Joins the blocks that follow a primitive not ended by "*" into the current block; false
  // (the blocks consumed) when the joined text would pass kMaxJoinedPrimitive characters.
  bool JoinContinuationLines();
  // The shapes one instance may make at most (a moiré may make 2002).
  int64_t ShapeCost() const;

  CGERBER_Parser* parser;
  CGERBER_File* file;
  std::string name;
  std::vector<std::unique_ptr<CGERBER_AperturePrimitive_Base>> primitives;
};
