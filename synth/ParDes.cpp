#include "synth/ParDes.h"
#include "synth/MenuRunner.h"

using namespace juce;

ParDes::ParDes() = default;
ParDes::~ParDes() = default;

String ParDes::parameterLongName (int) { return {}; }
String ParDes::parameterShortName (int) { return {}; }
String ParDes::valueText (int, int value) { return String (value); }
String ParDes::categoryName (int) { return {}; }
LookAndFeel_V2* ParDes::makePopupLookAndFeel() { return new LookAndFeel_V2(); }
