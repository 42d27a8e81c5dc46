/*
 * Loads the five keyboard images once, at construction, from EditorImages into the public fields
 * that drawing code reads.
 */
#include "editor/QelResor.h"
#include "editor/EditorImages.h"

QelResor::QelResor()
    : appBarStripImage (EditorImages::appBarStripImage()),
      whiteKeyImage (EditorImages::whiteKeyImage()),
      whiteKeyDownImage (EditorImages::whiteKeyDownImage()),
      blackKeyImage (EditorImages::blackKeyImage()),
      blackKeyDownImage (EditorImages::blackKeyDownImage())
{
}

QelResor::~QelResor() = default;
