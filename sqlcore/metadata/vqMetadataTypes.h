// Value types of the metadata model: parameter kinds and relation cardinalities (ordinals as stored in
// the metadata XML). Field types are TFieldType of the common library.
#pragma once

#include "sqlcore/common/vqFieldTypes.h"

enum TParamType : int { ptUnknown = 0, ptInput, ptOutput, ptInputOutput, ptResult };

// Relation end cardinality: 0 unknown, 1 one, 2 many.
enum TvqRelationCardinality : int { rcUnknown = 0, rcOne = 1, rcMany = 2 };
