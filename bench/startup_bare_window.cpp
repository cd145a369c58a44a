// The yardstick of the start-up benchmark: a bare Qt Widgets window, built like the application,
// reporting its first paint the way the application does ("ltt-first-paint N ms" on standard
// output, N counted from entering main). With --text it shows two lines of Chinese text in plain
// labels, a title and a line at the default size, and so measures what starting the fonts costs
// any window that shows text. With --share-gl it sets Qt::AA_ShareOpenGLContexts before the
// application object, as the application does for its web pages and video view (the memory
// benchmark weighs what that costs).

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(const QElapsedTimer& clock) : m_clock(clock) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painted)
            return;
        m_painted = true;
        std::fprintf(stdout, "ltt-first-paint %lld ms\n", static_cast<long long>(m_clock.elapsed()));
        std::fflush(stdout);
    }

private:
    const QElapsedTimer& m_clock;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    bool text = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0)
            text = true;
        else if (std::strcmp(argv[i], "--share-gl") == 0)
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    BareWindow window(clock);
    // The sign-in window's size.
    window.resize(960, 640);
    if (text) {
        auto* layout = new QVBoxLayout(&window);
        auto* title = new QLabel(QString::fromUtf8("欢迎使用岚拓拓"));
        QFont titleFont = title->font();
        titleFont.setPixelSize(28);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        layout->addWidget(title);
        layout->addWidget(new QLabel(QString::fromUtf8("请使用微信扫码登录")));
    }
    window.show();
    return QApplication::exec();
}
