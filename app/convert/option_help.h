#pragma once

// The help texts of the convert window's conversion options, without any window. Each "?"
// button beside an option asks for the topic of its id.

// The first and last id of the help buttons; topic = id - kHelpButtonTopicBase.
constexpr int kFirstHelpButtonId = 1340;
constexpr int kLastHelpButtonId = 1356;
constexpr int kHelpButtonTopicBase = 1339;

// The topic of a help button id, or 0 outside kFirstHelpButtonId..kLastHelpButtonId.
int VORNHelpTopicOfButton(int buttonId);

// The help text of a topic (its first line is the option's name in double quotes); empty for a
// topic without a text.
char const* VORNOptionHelpText(int topic);
