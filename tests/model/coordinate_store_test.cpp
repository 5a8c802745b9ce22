// The entity roots and the compact coordinate store of 2D entities: kinds chosen by span, exact
// read-back (negative offsets, the full int32 range), copies, argument checks and reads outside
// the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entity.h"
#include "polygon.h"
#include "polyline.h"
#include "saturate.h"

namespace {

// Selects the setter overload and with it the storage: doubles and floats keep a kind of their
// own, while ints go through the choice by span.
enum class Family { Int, Double, Float };

// Stores values in the given family through the matching SetXYCoords (or SetZCoords) overload.
// Integer cases hold whole numbers, so the conversion is exact.
bool StoreValues(SVORN2DBaseEntity& e, Family family, std::vector<double> const& values,
                 bool z = false) {
  const int n = static_cast<int>(values.size());
  switch (family) {
    case Family::Int: {
      std::vector<int> v(values.size());
      // The rows stay within the int32 range, so -2e9 becomes -2000000000 unchanged. A fraction or
      // a value above 2147483647 in an Int row would not read back as written in the table.
      for (size_t i = 0; i < values.size(); ++i) {
        int32_t r = 0;
        VORNTruncateToInt32(values[i], r);
        v[i] = r;
      }
      return z ? e.SetZCoords(n, v.data()) : e.SetXYCoords(n, v.data());
    }
    case Family::Double: {
      std::vector<double> v(values);
      return z ? e.SetZCoords(n, v.data()) : e.SetXYCoords(n, v.data());
    }
    case Family::Float: {
      // The conversion narrows, so float rows must use values that a float holds exactly, such as
      // 1024.75; otherwise the exact comparisons on read-back would fail.
      std::vector<float> v(values.begin(), values.end());
      return z ? e.SetZCoords(n, v.data()) : e.SetXYCoords(n, v.data());
    }
  }
  // Reached only for a value outside the enum, since each case above returns.
  return false;
}

// Reads the store back one value at a time, so the tests see what a caller sees and not the packed
// form. The length comes from the entity's own count, so a wrong count shows up as a vector of the
// wrong length.
std::vector<double> ReadXY(SVORN2DBaseEntity const& e) {
  std::vector<double> out;
  for (int i = 0; i < e.numXYCoords; ++i) out.push_back(e.GetXYCoord(i));
  return out;
}

// Does for Z what ReadXY does for XY. It needs its own count because the two stores may differ in
// length: one test keeps a single Z value beside four XY values.
std::vector<double> ReadZ(SVORN2DBaseEntity const& e) {
  std::vector<double> out;
  for (int i = 0; i < e.numZCoords; ++i) out.push_back(e.GetZCoord(i));
  return out;
}

// Checks the inline first point as well as the array: an integer store keeps that point outside
// xyData, so freeing the array alone would leave an old point behind.
void ExpectXYEmpty(SVORN2DBaseEntity const& e) {
  EXPECT_EQ(e.xyStorage, CoordStorageNone);
  EXPECT_EQ(e.numXYCoords, 0);
  EXPECT_EQ(e.xyData, nullptr);
  EXPECT_EQ(e.firstX, 0);
  EXPECT_EQ(e.firstY, 0);
}

// The inline firstZ has to return to 0 too, since an integer Z store of one value lives there and
// has no array.
void ExpectZEmpty(SVORN2DBaseEntity const& e) {
  EXPECT_EQ(e.zStorage, CoordStorageNone);
  EXPECT_EQ(e.numZCoords, 0);
  EXPECT_EQ(e.zData, nullptr);
  EXPECT_EQ(e.firstZ, 0);
}

// The int32 limits as doubles, so they can stand in the value tables next to fractions. A double
// holds each int32 exactly, so nothing is rounded.
constexpr double kIntMax = INT32_MAX;
constexpr double kIntMin = INT32_MIN;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entity roots

TEST(EntityBase, TypeCodeIsKeptAndRootsHaveNoClassBit) {
  // The roots accept a code for a class they are not: a root built with BaseEntityPolygon reports
  // that type but class bit 0. The bit depends on the class of the object, not on the code it was
  // given.
  const enumBaseEntityType codes[] = {BaseEntityArc,   BaseEntityPoint,     BaseEntityPolygon,
                                      BaseEntityText,  BaseEntityStructure, BaseEntityFile,
                                      BaseEntityOval,  BaseEntityEntityReference};
  for (enumBaseEntityType code : codes) {
    SCOPED_TRACE("code " + std::to_string(code));
    SVORNBaseEntity root(code);
    SVORN2DBaseEntity root2d(code);
    EXPECT_EQ(root.GetBaseEntityType(), code);
    EXPECT_EQ(root2d.GetBaseEntityType(), code);
    EXPECT_EQ(root.GetBaseEntity2DFlag(), 0ul);
    EXPECT_EQ(root2d.GetBaseEntity2DFlag(), 0ul);
  }
}

TEST(EntityBase, DefaultsAndStaticCopy) {
  SVORN2DBaseEntity source(BaseEntityPolygon);
  EXPECT_EQ(source.qlnLayerId, -1);
  EXPECT_EQ(source.fileId, -1);
  EXPECT_EQ(source.layer, -1);
  EXPECT_EQ(source.red + source.green + source.blue, 0);
  EXPECT_FALSE(source.childrenLayersSet);
  EXPECT_EQ(source.childrenLayers, nullptr);
  ExpectXYEmpty(source);
  ExpectZEmpty(source);

  // The layer id is set through a 16-bit value and sign-extended.
  source.SetQLNLayerId(static_cast<short>(-2));
  source.SetFileId(3);
  source.SetLayer(62);
  unsigned char rgb[] = {10, 20, 30};
  source.SetRGBColor(rgb);
  int values[] = {1, 2, 3, 4};
  ASSERT_TRUE(source.SetXYCoords(4, values));

  // Starts with another type code than the source, so that the check below can tell a kept code
  // from a copied one.
  SVORN2DBaseEntity copy(BaseEntityPoint);
  copy.CopyStaticData(source);
  EXPECT_EQ(copy.qlnLayerId, -2);
  EXPECT_EQ(copy.fileId, 3);
  EXPECT_EQ(copy.layer, 62);
  EXPECT_EQ(copy.red, 10);
  EXPECT_EQ(copy.green, 20);
  EXPECT_EQ(copy.blue, 30);
  // Neither the type code nor any coordinate is static data.
  EXPECT_EQ(copy.GetBaseEntityType(), BaseEntityPoint);
  ExpectXYEmpty(copy);
}

TEST(EntityBase, SetChildrenLayers) {
  // Where the list for the second call comes from: a separate array, a null pointer, or the
  // entity's own childrenLayers.
  enum class Ids { Fresh, Null, Own };
  struct Case {
    const char* id;
    short n;
    Ids ids;
    std::vector<int32_t> expected;  // empty: the list is cleared
  };
  // The rows that pass the entity's own list are the delicate ones. The ids must be taken over
  // before the old list is released or overwritten: with {4, 5, 6} held and a count of 1, the
  // result has to be {4}.
  const Case cases[] = {
      {"replaced by a fresh list", 3, Ids::Fresh, {7, 8, 9}},
      {"count 0 clears", 0, Ids::Fresh, {}},
      {"negative count clears", -1, Ids::Fresh, {}},
      {"most negative count clears", SHRT_MIN, Ids::Fresh, {}},
      {"null list clears", 3, Ids::Null, {}},
      {"its own list keeps it", 3, Ids::Own, {4, 5, 6}},
      {"a prefix of its own list", 1, Ids::Own, {4}},
      {"a longer prefix of its own list", 2, Ids::Own, {4, 5}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityStructure);
    int initial[] = {4, 5, 6};
    ASSERT_TRUE(e.SetChildrenLayers(3, initial));
    initial[0] = 99;  // the entity holds a copy
    int fresh[] = {7, 8, 9};
    // The entity's own pointer has to be read here, after the first call, because that call
    // creates the list.
    int* ids = c.ids == Ids::Fresh ? fresh : c.ids == Ids::Own ? e.childrenLayers : nullptr;
    // The result, the set flag and the count move together: a call that clears the list returns
    // false, lowers the flag and leaves a count of 0.
    EXPECT_EQ(e.SetChildrenLayers(c.n, ids), !c.expected.empty());
    EXPECT_EQ(e.childrenLayersSet, !c.expected.empty());
    // Asserted because the vector below is built from this count; one that is too large would read
    // past the held ids.
    ASSERT_EQ(e.numChildrenLayers, static_cast<int16_t>(c.expected.size()));
    if (c.expected.empty()) {
      EXPECT_EQ(e.childrenLayers, nullptr);
    } else {
      std::vector<int32_t> held(e.childrenLayers, e.childrenLayers + e.numChildrenLayers);
      EXPECT_EQ(held, c.expected);
    }
  }
}

// The result tells whether a new copy was made, not whether the call did its work. Clearing with
// null returns false although the string is freed, and so does handing the target its own pointer,
// which changes nothing.
TEST(EntityBase, CopyString) {
  struct Case {
    const char* id;
    const char* initial;  // null: target starts empty
    const char* source;   // "<self>": target's own pointer
    bool result;
    const char* expected;  // null: target ends empty
  };
  const Case cases[] = {
      {"same pointer keeps the string", "cell", "<self>", false, "cell"},
      {"null frees the string", "cell", nullptr, false, nullptr},
      {"replaces the string", "cell", "TOP", true, "TOP"},
      {"into an empty target", nullptr, "TOP", true, "TOP"},
      {"empty string is a string", "cell", "", true, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNBaseEntity e(BaseEntityStructure);
    char* target = nullptr;
    if (c.initial) {
      ASSERT_TRUE(e.CopyString(target, c.initial));
    }
    char* const before = target;
    // The table cannot hold the target's address, which exists only once the case runs, so a
    // marker text stands in for it.
    const bool self = c.source && std::strcmp(c.source, "<self>") == 0;
    EXPECT_EQ(e.CopyString(target, self ? target : c.source), c.result);
    if (c.expected) {
      ASSERT_NE(target, nullptr);
      EXPECT_STREQ(target, c.expected);
      if (self) {
        // Equal text would not be enough here: the same pointer shows that the string was kept in
        // place and not freed and copied again.
        EXPECT_EQ(target, before);
      } else {
        EXPECT_NE(target, c.source);  // a private copy
      }
    } else {
      EXPECT_EQ(target, nullptr);
    }
    // Passing null is the way to free the string, so the case leaves no allocation behind.
    e.CopyString(target, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// XY store

namespace {

// One filling of the XY store with the kind and values it should end up with. The read-back
// differs from the input only in integer rows with an odd count of three or more.
struct StoreCase {
  const char* id;
  Family family;
  std::vector<double> values;
  int kind;
  std::vector<double> readBack;  // empty: the values themselves
};

// One table for every way of filling the XY store: the compact integer kinds chosen by span,
// negative offsets, odd counts, the full int32 range (kept as doubles) and the double and float
// forms.
const std::vector<StoreCase>& XYStoreCases() {
  // In integer rows the largest offset from the first point decides the kind. 126 still fits 8
  // bits and 127 does not; 32766 still fits 16 bits and 32767 does not. One or two values need no
  // offsets and stay 32 bit. An offset outside the int32 range moves the store to doubles: from -1
  // to 2147483647 is 2^31, one too many, while 0 to 2147483647 still fits.
  static const std::vector<StoreCase> cases = {
      {"one value", Family::Int, {5}, CoordStorageInt32, {}},
      {"one point", Family::Int, {5, -6}, CoordStorageInt32, {}},
      {"three values: one point and a stray value reading as firstX", Family::Int, {5, -6, 9},
       CoordStorageInt8, {5, -6, 5}},
      {"126 x 126 square", Family::Int, {0, 0, 126, 0, 126, 126, 0, 126}, CoordStorageInt8, {}},
      {"127 wide square", Family::Int, {0, 0, 127, 0, 127, 127, 0, 127}, CoordStorageInt16, {}},
      {"span 32766 in x", Family::Int, {0, 0, 32766, 1}, CoordStorageInt16, {}},
      {"span 32767 in y only", Family::Int, {0, 0, 0, 32767}, CoordStorageInt32, {}},
      {"negative offsets, 8 bit", Family::Int, {100, 100, -26, -26, 100, -26}, CoordStorageInt8,
       {}},
      {"negative offsets, 16 bit", Family::Int, {0, 0, -32766, -1000, -5, 7}, CoordStorageInt16,
       {}},
      {"negative offsets, 32 bit", Family::Int, {0, 0, -1000000, -5, 3, -2000000000},
       CoordStorageInt32, {}},
      {"odd count, 16 bit", Family::Int, {10, 20, 1000, 2000, 77}, CoordStorageInt16,
       {10, 20, 1000, 2000, 10}},
      {"full range", Family::Int, {-2e9, 0, 2e9, 0, 0, 0}, CoordStorageDouble, {}},
      {"offset 2^31-1 in x", Family::Int, {0, 0, kIntMax, 0}, CoordStorageInt32, {}},
      {"offset -2^31 in x", Family::Int, {0, 0, kIntMin, 0}, CoordStorageInt32, {}},
      {"offset 2^31 in x", Family::Int, {-1, 0, kIntMax, 0}, CoordStorageDouble, {}},
      {"offset 2^31-1 in y", Family::Int, {0, -1, 0, 2147483646}, CoordStorageInt32, {}},
      {"offset -2^31-1 in y", Family::Int, {0, 1, 0, kIntMin}, CoordStorageDouble, {}},
      {"corner to corner of the int32 range", Family::Int, {kIntMin, kIntMin, kIntMax, kIntMax},
       CoordStorageDouble, {}},
      {"doubles", Family::Double, {0.5, -1.25, 1e12, -3e-9, 7}, CoordStorageDouble, {}},
      {"floats", Family::Float, {0.5, -1.25, 1024.75, 3}, CoordStorageFloat, {}},
  };
  return cases;
}

void ExpectStore(SVORN2DBaseEntity const& e, StoreCase const& c) {
  // In an integer store the last value of an odd count has no partner and is not kept. For {10,
  // 20, 1000, 2000, 77}, index 4 reads as the first x, 10, and not as 77.
  const std::vector<double>& expected = c.readBack.empty() ? c.values : c.readBack;
  const int n = static_cast<int>(c.values.size());
  EXPECT_EQ(e.xyStorage, c.kind);
  EXPECT_EQ(e.numXYCoords, n);
  // A range test, so it needs the integer kinds to be numbered in one run from CoordStorageInt32
  // to CoordStorageInt8, with the double and float kinds outside that run.
  const bool integerKind = c.kind >= CoordStorageInt32 && c.kind <= CoordStorageInt8;
  // Integer kinds hold the first point inline and need an array only from the third value.
  EXPECT_EQ(e.xyData != nullptr, !integerKind || n > 2);
  // Double and float stores hold the first point in the array with the rest, so the inline fields
  // have to stay 0.
  if (!integerKind) {
    EXPECT_EQ(e.firstX, 0);
    EXPECT_EQ(e.firstY, 0);
  }
  EXPECT_EQ(ReadXY(e), expected);
  // Walks whole points only. With n = 5, k takes 0 and 1 and the loop stops before the unpaired
  // value at index 4, for which GetXYCoords would fail.
  for (int k = 0; 2 * k + 1 < n; ++k) {
    double x = 0, y = 0;
    ASSERT_TRUE(e.GetXYCoords(2 * k, x, y)) << "point " << k;
    EXPECT_EQ(x, expected[2 * k]) << "point " << k;
    EXPECT_EQ(y, expected[2 * k + 1]) << "point " << k;
  }
}

}  // namespace

TEST(CoordinateStore, KindAndExactReadBack) {
  for (StoreCase const& c : XYStoreCases()) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    ASSERT_TRUE(StoreValues(e, c.family, c.values));
    // The comparisons inside are exact, without a tolerance: the first point plus an offset must
    // give back the very number that was stored.
    ExpectStore(e, c);
  }
}

TEST(CoordinateStore, CopyKeepsKindAndValues) {
  for (StoreCase const& c : XYStoreCases()) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity source(BaseEntityPolyline);
    ASSERT_TRUE(StoreValues(source, c.family, c.values));
    // The target's own store is replaced, whatever its kind was.
    SVORN2DBaseEntity copy(BaseEntityPolyline);
    // Six floats give the target an array, a count and a kind that no row expects together, so
    // anything left over from the old store fails in ExpectStore. For a row of one point, the
    // array must be gone afterwards.
    ASSERT_TRUE(StoreValues(copy, Family::Float, {1, 2, 3, 4, 5, 6}));
    copy.CopyDynamicData(source);
    ExpectStore(copy, c);
    // Integer stores of one or two values have no array, so there is no pointer to compare for
    // them.
    if (source.xyData) {
      EXPECT_NE(copy.xyData, source.xyData);  // a copy of its own
    }
  }
}

// CopyDynamicData treats each part separately. An XY store without values does not clear the
// target's, while Z values and children layers are still taken over. Code that wants an exact copy
// of such a source has to empty the target's XY store itself.
TEST(CoordinateStore, CopyOfEmptySourceLeavesStoreButCopiesTheRest) {
  SVORN2DBaseEntity source(BaseEntityPolyline);
  ASSERT_TRUE(StoreValues(source, Family::Double, {0.5, 1.5}, /*z=*/true));
  int layers[] = {3, 1};
  ASSERT_TRUE(source.SetChildrenLayers(2, layers));

  SVORN2DBaseEntity copy(BaseEntityPolyline);
  ASSERT_TRUE(StoreValues(copy, Family::Int, {1, 2, 300, 400}));
  copy.CopyDynamicData(source);
  // Still the target's own data: the largest offset in {1, 2, 300, 400} is 398, hence 16 bit.
  EXPECT_EQ(copy.xyStorage, CoordStorageInt16);
  EXPECT_EQ(ReadXY(copy), (std::vector<double>{1, 2, 300, 400}));
  EXPECT_EQ(copy.zStorage, CoordStorageDouble);
  EXPECT_EQ(ReadZ(copy), (std::vector<double>{0.5, 1.5}));
  // Asserted because the two ids are read by index below.
  ASSERT_EQ(copy.numChildrenLayers, 2);
  EXPECT_NE(copy.childrenLayers, source.childrenLayers);
  EXPECT_EQ(copy.childrenLayers[0], 3);
  EXPECT_EQ(copy.childrenLayers[1], 1);
  EXPECT_TRUE(copy.childrenLayersSet);
}

// ---------------------------------------------------------------------------------------------
// Z store

TEST(CoordinateStore, ZKindAndReadBack) {
  struct Case {
    const char* id;
    Family xyFamily;  // the XY store the Z values sit beside
    Family family;
    std::vector<double> values;
    int kind;
  };
  // Integer Z values have a single width: {1, 2, 3} stays 32 bit, although XY values this close
  // together would be packed into 8. Only an offset outside int32 changes the kind, as from -1 to
  // 2147483647, which is 2^31 and goes to doubles.
  const Case cases[] = {
      {"one value inline", Family::Int, Family::Int, {-7}, CoordStorageInt32},
      {"small span stays 32 bit", Family::Int, Family::Int, {1, 2, 3}, CoordStorageInt32},
      {"negative offsets", Family::Int, Family::Int, {10, -5, 3}, CoordStorageInt32},
      {"offset 2^31-1", Family::Int, Family::Int, {0, kIntMax}, CoordStorageInt32},
      {"offset -2^31", Family::Int, Family::Int, {0, kIntMin}, CoordStorageInt32},
      {"offset 2^31", Family::Int, Family::Int, {-1, kIntMax}, CoordStorageDouble},
      {"full range", Family::Int, Family::Int, {-2e9, 2e9, 0}, CoordStorageDouble},
      {"doubles on an integer XY store", Family::Int, Family::Double, {0.25, -1.5, 3e10},
       CoordStorageDouble},
      {"floats on a double XY store", Family::Double, Family::Float, {0.25, -1.5},
       CoordStorageFloat},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    ASSERT_TRUE(StoreValues(e, c.xyFamily, {1, 2, 3, 4}));
    // Noted before the Z values go in, so that the later check can show that storing them left the
    // XY kind alone.
    const int xyKind = e.xyStorage;
    ASSERT_TRUE(StoreValues(e, c.family, c.values, /*z=*/true));
    const int n = static_cast<int>(c.values.size());
    EXPECT_EQ(e.zStorage, c.kind);
    EXPECT_EQ(e.numZCoords, n);
    // An integer Z store keeps its first value inline; other kinds hold every value.
    EXPECT_EQ(e.zData != nullptr, c.kind != CoordStorageInt32 || n > 1);
    if (c.kind != CoordStorageInt32) {
      EXPECT_EQ(e.firstZ, 0);
    }
    EXPECT_EQ(ReadZ(e), c.values);
    EXPECT_EQ(e.xyStorage, xyKind);  // the XY store is independent
    EXPECT_EQ(ReadXY(e), (std::vector<double>{1, 2, 3, 4}));

    // Starts without any values, so the Z kind and values found afterwards must have come from the
    // source.
    SVORN2DBaseEntity copy(BaseEntityPolyline);
    copy.CopyDynamicData(e);
    EXPECT_EQ(copy.zStorage, c.kind);
    EXPECT_EQ(ReadZ(copy), c.values);
  }
}

// ---------------------------------------------------------------------------------------------
// Bad arguments and reads outside the store

TEST(CoordinateStore, FailedOrExplicitEmptyingLeavesStoreEmpty) {
  // A failed set call is not without effect: a count below 1 or a null pointer returns false and
  // also empties the store it was aimed at. The other store keeps its values. A caller that may
  // fail and still needs the old coordinates has to save them first.
  int ints[] = {1, 2, 3, 4};
  double doubles[] = {1, 2, 3, 4};
  float floats[] = {1, 2, 3, 4};
  struct Case {
    const char* id;
    bool z;  // which store the call empties
    // Gives the setter overloads and the void delete calls one signature. The delete rows return
    // false themselves to fit the shared check.
    std::function<bool(SVORN2DBaseEntity&)> call;
  };
  // The casts on nullptr choose the overload; a bare nullptr would fit the int, double and float
  // pointers alike and not compile.
  const Case cases[] = {
      {"int XY, count 0", false, [&](SVORN2DBaseEntity& e) { return e.SetXYCoords(0, ints); }},
      {"int XY, null", false,
       [](SVORN2DBaseEntity& e) { return e.SetXYCoords(4, static_cast<int*>(nullptr)); }},
      {"double XY, count -1", false,
       [&](SVORN2DBaseEntity& e) { return e.SetXYCoords(-1, doubles); }},
      {"double XY, null", false,
       [](SVORN2DBaseEntity& e) { return e.SetXYCoords(4, static_cast<double*>(nullptr)); }},
      {"float XY, count INT_MIN", false,
       [&](SVORN2DBaseEntity& e) { return e.SetXYCoords(INT_MIN, floats); }},
      {"float XY, null", false,
       [](SVORN2DBaseEntity& e) { return e.SetXYCoords(4, static_cast<float*>(nullptr)); }},
      {"DeleteXYCoords", false,
       [](SVORN2DBaseEntity& e) {
         e.DeleteXYCoords();
         return false;
       }},
      {"int Z, count 0", true, [&](SVORN2DBaseEntity& e) { return e.SetZCoords(0, ints); }},
      {"int Z, null", true,
       [](SVORN2DBaseEntity& e) { return e.SetZCoords(2, static_cast<int*>(nullptr)); }},
      {"double Z, count -3", true,
       [&](SVORN2DBaseEntity& e) { return e.SetZCoords(-3, doubles); }},
      {"float Z, null", true,
       [](SVORN2DBaseEntity& e) { return e.SetZCoords(2, static_cast<float*>(nullptr)); }},
      {"DeleteZCoords", true,
       [](SVORN2DBaseEntity& e) {
         e.DeleteZCoords();
         return false;
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolygon);
    // Both stores get an array here, six XY values with offsets up to 500 and two Z values, so
    // that emptying has something to release in either one.
    ASSERT_TRUE(StoreValues(e, Family::Int, {10, 0, 500, 0, 500, 500}));
    ASSERT_TRUE(StoreValues(e, Family::Int, {1, 2}, /*z=*/true));
    EXPECT_FALSE(c.call(e));
    if (c.z) {
      ExpectZEmpty(e);
      EXPECT_EQ(e.numXYCoords, 6);
    } else {
      ExpectXYEmpty(e);
      EXPECT_EQ(e.numZCoords, 2);
    }
    // Reads agree with the fields: the emptied store gives 0, while the untouched one still gives
    // 10 for the first x or 2 for the second z.
    EXPECT_EQ(e.GetXYCoord(0), c.z ? 10.0 : 0.0);
    EXPECT_EQ(e.GetZCoord(1), c.z ? 0.0 : 2.0);
  }
}

TEST(CoordinateStore, ReadsOutsideTheStore) {
  struct Case {
    const char* id;
    Family family;
    std::vector<double> values;  // empty: nothing stored
    int index;
    double value;  // GetXYCoord(index)
    bool pointOk;  // GetXYCoords(index)
    double x, y;
  };
  // The getters report a bad index differently. GetXYCoord returns 0, which looks the same as a
  // stored 0; GetXYCoords returns false, and it also refuses an odd index or a point without its
  // y. So {4, 5, 6} gives 4 at index 2 as a value but no point there. The INT_MAX rows guard the
  // bounds check against overflow: index + 1 does not fit an int at INT_MAX, and INT_MAX - 1 is
  // even, so it gets past the parity test.
  const Case cases[] = {
      {"empty store", Family::Int, {}, 0, 0, false, 0, 0},
      {"one point: value 2 does not exist", Family::Int, {4, 5}, 2, 0, false, 0, 0},
      {"one point: point 0", Family::Int, {4, 5}, 0, 4, true, 4, 5},
      {"one value: point 0 lacks its y", Family::Int, {4}, 0, 4, false, 0, 0},
      {"three values: point 1 lacks its y", Family::Int, {4, 5, 6}, 2, 4, false, 0, 0},
      {"odd index", Family::Int, {4, 5, 6, 7}, 1, 5, false, 0, 0},
      {"negative index", Family::Int, {4, 5, 6, 7}, -1, 0, false, 0, 0},
      {"negative even index", Family::Int, {4, 5, 6, 7}, -2, 0, false, 0, 0},
      {"INT_MIN", Family::Int, {4, 5, 6, 7}, INT_MIN, 0, false, 0, 0},
      {"count as index", Family::Int, {4, 5, 6, 7}, 4, 0, false, 0, 0},
      {"far past the end", Family::Int, {4, 5, 6, 7}, 1000000, 0, false, 0, 0},
      {"INT_MAX", Family::Int, {4, 5, 6, 7}, INT_MAX, 0, false, 0, 0},
      {"INT_MAX - 1", Family::Int, {4, 5, 6, 7}, INT_MAX - 1, 0, false, 0, 0},
      {"last point of a 32-bit store", Family::Int, {0, 0, 7, -1e6}, 2, 7, true, 7, -1e6},
      {"double store past the end", Family::Double, {0.5, 1.5}, 2, 0, false, 0, 0},
      {"double store INT_MAX", Family::Double, {0.5, 1.5}, INT_MAX, 0, false, 0, 0},
      {"double store INT_MAX - 1", Family::Double, {0.5, 1.5}, INT_MAX - 1, 0, false, 0, 0},
      {"float store negative", Family::Float, {0.5, 1.5}, -2, 0, false, 0, 0},
      {"float store last point", Family::Float, {0.5, 1.5, 2.5, 3.5}, 2, 2.5, true, 2.5, 3.5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    // Storing no values returns false, which would end the test here, so the empty row leaves the
    // new entity as it is.
    if (!c.values.empty()) {
      ASSERT_TRUE(StoreValues(e, c.family, c.values));
    }
    EXPECT_EQ(e.GetXYCoord(c.index), c.value);
    double x = 99, y = 99;  // left untouched on failure
    EXPECT_EQ(e.GetXYCoords(c.index, x, y), c.pointOk);
    EXPECT_EQ(x, c.pointOk ? c.x : 99);
    EXPECT_EQ(y, c.pointOk ? c.y : 99);
  }
}

TEST(CoordinateStore, ZReadsOutsideTheStore) {
  // Index 3 equals the count and is the first one outside; the extremes would expose index
  // arithmetic that wraps round.
  const int indices[] = {-1, INT_MIN, 3, INT_MAX};
  for (Family family : {Family::Int, Family::Double, Family::Float}) {
    SVORN2DBaseEntity e(BaseEntityPolyline);
    // No XY values are set, so this also shows that a Z store works without them.
    ASSERT_TRUE(StoreValues(e, family, {1, 2, 3}, /*z=*/true));
    for (int index : indices) {
      SCOPED_TRACE("family " + std::to_string(static_cast<int>(family)) + ", index " +
                   std::to_string(index));
      EXPECT_EQ(e.GetZCoord(index), 0.0);
    }
  }
  SVORN2DBaseEntity empty(BaseEntityPolyline);
  EXPECT_EQ(empty.GetZCoord(0), 0.0);
}

// A polygon's axis-parallel rectangle of five points closing on its first keeps only the far
// corner; every value, point and box reads back as stored, a copy keeps it, and what is not
// such a rectangle (or is no polygon) keeps the offset store.
TEST(CoordinateStore, APolygonsRectangleKeepsItsFarCornerAndReadsBackAsStored) {
  struct Case {
    char const* what;
    std::vector<int> values;
    int32_t kind;
  };
  // The first row needs only (10, 20) and the far corner (510, -300); the other two corners mix
  // their coordinates. The two box kinds record which comes second, (510, 20) or (10, -300),
  // because the stored order has to come back. Without width both orders fit, and the horizontal
  // kind is expected. A side of 4000000000 does not fit an int32 offset, so that rectangle goes to
  // doubles.
  const Case cases[] = {
      {"horizontal side first", {10, 20, 510, 20, 510, -300, 10, -300, 10, 20}, CoordStorageBox},
      {"vertical side first", {10, 20, 10, 900, -4000, 900, -4000, 20, 10, 20},
       CoordStorageBoxVertical},
      {"no width", {5, 5, 5, 5, 5, 90, 5, 90, 5, 5}, CoordStorageBox},
      {"wide offsets", {-2000000000, 0, 2000000000, 0, 2000000000, 7, -2000000000, 7,
                        -2000000000, 0}, CoordStorageDouble},
      {"not closed", {0, 0, 100, 0, 100, 100, 0, 100, 0, 1}, CoordStorageInt8},
      {"one corner off", {0, 0, 100, 0, 100, 100, 1, 100, 0, 0}, CoordStorageInt8},
      {"four points", {0, 0, 100, 0, 100, 100, 0, 100}, CoordStorageInt8},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> v = c.values;
    const int n = static_cast<int>(v.size());
    const std::vector<double> expected(v.begin(), v.end());
    SVORN2DBasePolygon polygon;
    ASSERT_TRUE(polygon.SetXYCoords(n, v.data()));
    EXPECT_EQ(polygon.xyStorage, c.kind);
    EXPECT_EQ(ReadXY(polygon), expected);
    // The expected box grows from the points as read back, so it does not depend on which way the
    // far corner lies: in the first row y falls from 20 to -300.
    double exmin = expected[0], eymin = expected[1], exmax = expected[0], eymax = expected[1];
    for (int i = 0; i + 1 < n; i += 2) {
      double x = 0, y = 0;
      ASSERT_TRUE(polygon.GetXYCoords(i, x, y));
      EXPECT_EQ(x, expected[i]);
      EXPECT_EQ(y, expected[i + 1]);
      exmin = std::min(exmin, x);
      exmax = std::max(exmax, x);
      eymin = std::min(eymin, y);
      eymax = std::max(eymax, y);
    }
    double xmin, ymin, xmax, ymax;
    ASSERT_TRUE(polygon.GetBoundingBox(xmin, ymin, xmax, ymax, 0, nullptr));
    EXPECT_EQ(xmin, exmin);
    EXPECT_EQ(ymin, eymin);
    EXPECT_EQ(xmax, exmax);
    EXPECT_EQ(ymax, eymax);

    SVORN2DBasePolygon copy;
    // The target starts as an empty polygon, so the rectangle kind and all five points must come
    // through the copy.
    copy.CopyDynamicData(polygon);
    EXPECT_EQ(copy.xyStorage, c.kind);
    EXPECT_EQ(ReadXY(copy), expected);

    // The same values in a polyline must avoid both box kinds. The kind it gets instead is not
    // named, since it depends on the offsets of the row.
    SVORN2DBasePolyline line;
    ASSERT_TRUE(line.SetXYCoords(n, v.data()));
    EXPECT_NE(line.xyStorage, CoordStorageBox);
    EXPECT_NE(line.xyStorage, CoordStorageBoxVertical);
    EXPECT_EQ(ReadXY(line), expected);
  }
}
