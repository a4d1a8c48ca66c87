#pragma once
// The edition pages of page records (where each page stands in a printed edition, as
// store/editionpage.h reads it from the stored page) for citations and exported tables: each read
// from the text store when first asked for and kept for the next. A collection without edition
// pages answers empty for every page, so its citations and tables stay as they were.

#include "panel/catalogue.h"
#include "panel/hitstatistics.h"
#include "store/filelist.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace varo {

class CEditionPages {
public:
    /// Keeps a reference: store must outlive this object.
    explicit CEditionPages(const CFileList& store) : m_store(store) {}

    /// The edition page of a page record; empty when it names none or cannot be read.
    const std::u16string& Of(uint32_t page);

    /// The edition pages of count records from first on: the first and last page's joined by
    /// "–", one of them when the other names none or both are the same, empty when neither
    /// names one.   "CHANT 001-1a", "CHANT 001-9b" => u"CHANT 001-1a–CHANT 001-9b"
    std::u16string Range(uint32_t first, uint32_t count);

private:
    const CFileList& m_store;
    std::unordered_map<uint32_t, std::u16string> m_pages;
};

/// Gives every title and volume of stats its Range of edition pages (StatNodeTag::editionPages),
/// its pages taken from its catalogue record.
void AddEditionRanges(std::vector<StatNodeTag>& stats, const CatalogueRecords& records, CEditionPages& editions);

}  // namespace varo
