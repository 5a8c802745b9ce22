#pragma once

// What the colours-and-fills dialog holds while it runs, without any window: the colour and
// the fill pattern it shows, the ones its owner gave, and whether the user changed either.
// Colour is anything comparable with ==, Pattern anything copyable: the dialog uses the
// toolkit's colour and bitmap, the headless tests the program's own colour and pattern.
template <class Colour, class Pattern>
class TVORNColoursFillsChoice {
 public:
  TVORNColoursFillsChoice(Colour colour, Pattern pattern)
      : colour_(colour), pattern_(pattern), givenColour_(colour), givenPattern_(pattern) {}

  Colour const& GetColour() const { return colour_; }
  Pattern const& GetPattern() const { return pattern_; }
  bool ColourChanged() const { return colourChanged_; }
  bool FillChanged() const { return fillChanged_; }

  // The colour chooser answered OK with chosen: a colour other than the current one becomes
  // current and counts as a change; the same colour changes nothing.
  void ChooseColour(Colour const& chosen) {
    if (chosen == colour_) return;
    colour_ = chosen;
    colourChanged_ = true;
  }
  // The fill editor answered OK with pattern: it becomes current and counts as a change even
  // when the user drew nothing.
  void TakePattern(Pattern const& pattern) {
    pattern_ = pattern;
    fillChanged_ = true;
  }
  // The end of the dialog. After OK: true when the colour or the fill changed. After any
  // other end the owner's colour and pattern come back and the answer is false.
  bool Finish(bool ok) {
    if (ok) return colourChanged_ || fillChanged_;
    colour_ = givenColour_;
    pattern_ = givenPattern_;
    return false;
  }

 private:
  Colour colour_;
  Pattern pattern_;
  Colour givenColour_;
  Pattern givenPattern_;
  bool colourChanged_ = false;
  bool fillChanged_ = false;
};
