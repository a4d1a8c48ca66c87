// Painting the vertical view: a window of text drawn whole (a new page, a zoom, a resize) and the
// strip one step of the wheel uncovers (scrolling moves what is drawn and paints only that), for a
// page of 100,000 characters at 100 % and 50 % of the page font, in a view of 1140 x 780 pixels
// (the text view of a 1400 x 900 window). Needs no Google Benchmark; no test runs it.
//
//   vertical_paint_bench [--frames N]      (offscreen when there is no display)

#include "shell/verticalview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray LongPage()
{
    QByteArray html = "<html><body><p>";
    for (int line = 0; line < 100000 / 20; ++line)
        html +=
            line % 2 ? "天地玄黃，宇宙洪荒。日月盈昃，辰宿列張。</p><p>" : "寒來暑往，秋收冬藏。閏餘成歲，律呂調陽。";
    return html + "</p></body></html>";
}

// Milliseconds a frame: the view's viewport rendered within area, after moving the columns by
// step pixels each frame.
double FrameMs(CVerticalView& view, QRect area, int step, int frames)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + step);
        view.viewport()->render(&image, area.topLeft(), QRegion(area));
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int frames = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
    }
    CVerticalView view;
    view.resize(1140, 780);
    view.show();
    QFont font(QStringLiteral("Noto Serif CJK TC"));
    font.setFamilies({QStringLiteral("Noto Serif CJK TC"), QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB")});
    font.setPointSizeF(14);
    view.SetPageFont(font);
    QElapsedTimer timer;
    timer.start();
    view.SetPage(LongPage());
    std::printf("page set (read and laid out)\t%.1f ms\t%zu columns\n", static_cast<double>(timer.nsecsElapsed()) / 1e6,
                view.Layout().Columns().size());
    for (const double points : {14.0, 7.0}) {
        font.setPointSizeF(points);
        view.SetPageFont(font);
        const QRect whole = view.viewport()->rect();
        const int step = view.horizontalScrollBar()->singleStep() * 2;  // one step of the wheel
        const QRect strip(0, 0, step, whole.height());
        FrameMs(view, whole, step, 3);  // the glyph texts of the first screens are laid out once
        std::printf("%.0f %%\twhole view\t%.2f ms a frame\tscroll step\t%.2f ms a frame\n", points / 14 * 100,
                    FrameMs(view, whole, step, frames), FrameMs(view, strip, step, frames));
    }
    return 0;
}
