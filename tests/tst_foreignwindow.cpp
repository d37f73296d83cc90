#include "ForeignWindow.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// Another program's window on the test desktop, from an X connection of its own, as a browser's is.
class TOtherProgram
{
public:
    // A window of the process `pid` titled `title`, `depth` windows below the root (a window manager's
    // frames), mapped or not.
    TOtherProgram(const QByteArray &windowClass, quint32 pid = 0, const QByteArray &title = {}, int depth = 1,
                  bool mapped = true)
        : FX(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(FX)).data;
        xcb_window_t parent = screen->root;
        const uint32_t background[] = {screen->white_pixel};
        for (int level = 1; level <= depth; ++level) {
            const xcb_window_t window = xcb_generate_id(FX);
            xcb_create_window(FX, XCB_COPY_FROM_PARENT, window, parent, level == 1 ? 100 : 0, level == 1 ? 100 : 0, 300,
                              200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                              background);
            if (level < depth || mapped)
                xcb_map_window(FX, window);
            parent = FWindow = window;
        }
        const QByteArray value = "page" + QByteArray(1, '\0') + windowClass + QByteArray(1, '\0');
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        const xcb_atom_t pidAtom = Atom("_NET_WM_PID");
        xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FWindow, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(FX);
    }
    ~TOtherProgram() { xcb_disconnect(FX); }

    quintptr window() const { return FWindow; }
    void unmap()
    {
        xcb_unmap_window(FX, FWindow);
        xcb_flush(FX);
    }
    void move(int x, int y)
    {
        const uint32_t values[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(FX, FWindow, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(FX);
    }
    // Parent, place, size and map state as the server has them now.
    QString state() const
    {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(FX, xcb_query_tree(FX, FWindow), nullptr);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(FX, xcb_get_geometry(FX, FWindow), nullptr);
        xcb_get_window_attributes_reply_t *a
            = xcb_get_window_attributes_reply(FX, xcb_get_window_attributes(FX, FWindow), nullptr);
        const QString text = QStringLiteral("parent %1 at %2,%3 %4x%5 map %6")
                                 .arg(tree ? tree->parent : 0)
                                 .arg(g ? g->x : -1)
                                 .arg(g ? g->y : -1)
                                 .arg(g ? g->width : 0)
                                 .arg(g ? g->height : 0)
                                 .arg(a ? a->map_state : -1);
        std::free(tree);
        std::free(g);
        std::free(a);
        return text;
    }

private:
    xcb_atom_t Atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(FX, xcb_intern_atom(FX, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *FX;
    xcb_window_t FWindow;
};

// Another program's window placed inside ours stays there, shown, at our size, whatever it or the window
// manager does to it afterwards.
class TestForeignWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the window of the process we started, of our class and with our page's mark in its title, found
    // however deep it is nested and before it is mapped: a window of another program that copies our class,
    // or another window of ours, is not it.
    void findsOnlyOurs_data()
    {
        QTest::addColumn<quint32>("pid");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("found");
        QTest::newRow("ours, under the root") << 4242u << QByteArray("about:blank#mark-1") << 1 << true << true;
        QTest::newRow("ours, in a frame") << 4242u << QByteArray("about:blank#mark-1") << 2 << true << true;
        QTest::newRow("ours, in a wrapper in a frame") << 4242u << QByteArray("mark-1") << 3 << true << true;
        QTest::newRow("ours, not mapped yet") << 4242u << QByteArray("mark-1") << 1 << false << true;
        QTest::newRow("another process") << 4243u << QByteArray("mark-1") << 1 << true << false;
        QTest::newRow("another page") << 4242u << QByteArray("mark-2") << 1 << true << false;
    }

    void findsOnlyOurs()
    {
        QFETCH(quint32, pid);
        QFETCH(QByteArray, title);
        QFETCH(int, depth);
        QFETCH(bool, mapped);
        QFETCH(bool, found);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("X11 only");
        const QByteArray windowClass = "ZorvekFindTest" + QByteArray::number(QCoreApplication::applicationPid());
        TOtherProgram other(windowClass, pid, title, depth, mapped);
        if (found) {
            QTRY_COMPARE(ForeignWindow::Find(windowClass, 4242, "mark-1"), other.window());
        } else {
            // Once the other program's window is there for every client, it is still not ours.
            QTRY_VERIFY(other.state().contains(QLatin1String("300x200")));
            QCOMPARE(ForeignWindow::Find(windowClass, 4242, "mark-1"), quintptr(0));
        }
    }

    void heldInside_data()
    {
        QTest::addColumn<QString>("undo");
        QTest::newRow("unmapped") << QStringLiteral("unmap");
        QTest::newRow("moved") << QStringLiteral("move");
    }

    void heldInside()
    {
        QFETCH(QString, undo);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("X11 only");
        QWidget host;
        host.setAttribute(Qt::WA_NativeWindow);
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QByteArray windowClass = "ZorvekForeignTest" + QByteArray::number(QCoreApplication::applicationPid());
        TOtherProgram other(windowClass, 77, "mark");
        quintptr found = 0;
        QTRY_VERIFY((found = ForeignWindow::Find(windowClass, 77, "mark")) != 0);
        QCOMPARE(found, other.window());

        const QSize size(400, 300);
        const QString held
            = QStringLiteral("parent %1 at 0,0 400x300 map %2").arg(host.winId()).arg(XCB_MAP_STATE_VIEWABLE);
        ForeignWindow::Embed(found, host.winId(), size);
        // The window manager lets it go a little later, and on a busy machine may undo more after one hold
        // has put things back: held, as the host does, until a hold finds nothing to put back.
        const auto holdUntilHeld = [&] {
            QDeadlineTimer deadline(15000);
            while (!ForeignWindow::Hold(found, host.winId(), size) || other.state() != held) {
                if (deadline.hasExpired())
                    return false;
                QTest::qWait(50);
            }
            return true;
        };
        QVERIFY2(holdUntilHeld(), qPrintable(other.state()));

        if (undo == QLatin1String("unmap"))
            other.unmap();
        else
            other.move(7, 9);
        QTRY_VERIFY(other.state() != held);
        QVERIFY(!ForeignWindow::Hold(found, host.winId(), size));
        QVERIFY2(holdUntilHeld(), qPrintable(other.state()));
    }
};

QTEST_MAIN(TestForeignWindow)
#include "tst_foreignwindow.moc"
