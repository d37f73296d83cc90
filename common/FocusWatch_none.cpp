/*
 * Drops both callbacks uncalled, so the keyboard stays where the platform puts it.
 */
#include "FocusWatch.h"

class TFocusWatch::TFilter
{
};

TFocusWatch::TFocusWatch(std::function<quintptr()>, std::function<quintptr()>, QObject *parent)
    : QObject(parent)
{
}

TFocusWatch::~TFocusWatch() = default;
