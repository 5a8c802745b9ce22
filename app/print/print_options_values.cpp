/*
 * Turns a print record into the values its dialog opens with, and the answered values back into a
 * record.
 */
#include "print_options_values.h"

#include "export_values.h"

SVORNPrintOptionsControls VORNOfferedPrintOptions(SVORNPrintOptions const& options) {
  SVORNPrintOptionsControls c;
  c.printTypeEntry = options.colourMode == 2 ? 1 : 0;
  return c;
}

SVORNPrintOptions VORNReadPrintOptions(SVORNPrintOptions options,
                                       SVORNPrintOptionsControls const& controls, bool hasUnit,
                                       double unit) {
  options.rangeMode = VORNRangeModeOfEntry(controls.rangeEntry);
  if (options.rangeMode == 3) VORNReadBoxFields(controls.box, hasUnit, unit, options);
  options.colourMode = controls.printTypeEntry == 1 ? 2 : 1;
  // The record holds 16-bit counts; the dialog's spin controls give 1 to 100, which fits.
  options.columns = int16_t(controls.columns);
  options.rows = int16_t(controls.rows);
  return options;
}
