#pragma once

#include <QObject>
#include <functional>
#include <memory>

// Hands the keyboard on from one of our top-level windows to another program's window inside it (a page's).
// The window manager gives the keyboard to top-level windows only, and gives it again on every click: a
// click into the page took it from the page and back (a blur and a focus there, and a click handler that
// found the page without it). So the top-level asks to be told instead of given, and hands the keyboard
// straight to where it goes.
class TFocusWatch : public QObject
{
public:
    // `inside` names the window the keyboard goes on to, or none when it stays with the top-level (no page
    // yet, a widget of ours has the focus, a dialog of ours is up).
    TFocusWatch(std::function<quintptr()> topLevel, std::function<quintptr()> inside, QObject *parent);
    ~TFocusWatch() override;

private:
    class TFilter;
    std::unique_ptr<TFilter> FFilter;
};
