// The yardstick of the start-up benchmark: a bare Qt Widgets window, built like the application,
// reporting its first paint the way the application does ("ltt-first-paint N ms" on standard
// output, N counted from entering main).

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>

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
    QApplication app(argc, argv);
    BareWindow window(clock);
    // The sign-in window's size.
    window.resize(960, 640);
    window.show();
    return QApplication::exec();
}
