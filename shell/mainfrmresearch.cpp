// The main window's part in the research with the results: room for the concordance and the
// statistics, and the variants find in page takes.
#include "shell/mainfrm.h"

#include "panel/pagefind.h"
#include "panel/widgets/leftform.h"
#include "shell/st_splitterwnd.h"

#include <algorithm>

// A concordance line or a statistics table needs more room than the panel's usual width: its
// tabs widen the panel to at most 60 % of the window, and the panel goes back to its width when
// the reader returns to 目録 or 検索. A hidden panel stays hidden.
void CMainFrame::GivePanelRoom(bool wide)
{
    QList<int> sizes = m_wndSplitter->sizes();
    if (sizes.size() != 2 || sizes[0] == 0)
        return;
    const int total = sizes[0] + sizes[1];
    if (wide && m_narrowPanelWidth == 0) {
        const int wanted = std::min(760, total * 3 / 5);
        if (wanted <= sizes[0])
            return;
        m_narrowPanelWidth = sizes[0];
        m_wndSplitter->setSizes({wanted, total - wanted});
    } else if (!wide && m_narrowPanelWidth != 0) {
        m_wndSplitter->setSizes({m_narrowPanelWidth, total - m_narrowPanelWidth});
        m_narrowPanelWidth = 0;
    }
    m_pLeftForm->LayoutPanel();
}

// The next start gets the reading width: a panel widened for a research tab goes back to its
// width before the splitter notes its layout, also when the panel is hidden.
void CMainFrame::KeepReadingWidth()
{
    if (m_narrowPanelWidth == 0)
        return;
    if (m_pLeftForm->isHidden())
        m_wndSplitter->ToggleHidden(0);
    GivePanelRoom(false);
}

// With the panel's variant option on, find in page takes every variant of each character, as
// the search does (学 finds 學); otherwise each character stands for itself.
std::vector<std::u16string> CMainFrame::FindAlternatives(const std::u16string& what) const
{
    const varo::CLeftFormModel& panel = m_pLeftForm->Model();
    if (panel.m_variant == 0)
        return varo::CPageFind::Plain(what);
    std::vector<std::u16string> alternatives;
    for (char16_t unit : what) {
        std::u16string accepted(1, unit);
        for (uint32_t variant : panel.m_index.GetVariants(unit)) {
            if (variant <= 0xFFFF && accepted.find(static_cast<char16_t>(variant)) == std::u16string::npos)
                accepted += static_cast<char16_t>(variant);
        }
        alternatives.push_back(std::move(accepted));
    }
    return alternatives;
}
