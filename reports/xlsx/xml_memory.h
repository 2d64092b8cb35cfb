// The memory of the layer's XML trees. pugixml takes its memory in pages of
// one size; a report run builds a workbook's trees and drops them all at the
// close, and the next run builds them again. Pages freed are kept for the
// next tree (up to 16 MiB) instead of going back to the system, which would
// hand them out again to be faulted in page by page.
#pragma once

namespace korva::xlsx {

// Routes pugixml's allocations through the page pool; called before the
// first tree is made (opening a package does it), later calls do nothing.
void UsePagePool();

// Takes the pool out for the rest of the process: every page is given back
// to the system as soon as its tree drops it, so that AddressSanitizer sees
// a tree used after it was freed. For the fuzz entries; the pages kept so
// far are freed.
void UsePlainMemory();

}  // namespace korva::xlsx
