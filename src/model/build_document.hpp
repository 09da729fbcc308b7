// From the records of one parse to the document model.
//
// `build_document` copies every text and record of a tree into plain values
// and resolves the names a path uses to indices.  The entries and row spans
// of each matrix are freed from the records as soon as they are copied, so no
// more than one matrix is held twice at a time; the tree is left without them.
// It is meant to run once, at the end of a run, just before the records are
// freed.
#pragma once

#include "context/records.hpp"
#include "tessary/model.hpp"

namespace tessary {

// The document of `root` (null: an empty document), marked complete or not.
model::document build_document(icm_file* root, bool complete);

}  // namespace tessary
