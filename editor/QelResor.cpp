#include "editor/QelResor.h"

QelResor::QelResor() = default;

QelResor::~QelResor() = default;
