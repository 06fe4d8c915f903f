/*
 * Each setter stores the new value before emitting changed(), so slots read the new state; setting
 * an equal value emits nothing, which also stops a slot that sets it again from looping.
 */
#include "HighlighterAttributes.h"

THighlighterAttributes::THighlighterAttributes(const QString &name, const QString &friendlyName,
                                               QObject *parent)
    : QObject(parent), m_name(name), m_friendlyName(friendlyName)
{}

void THighlighterAttributes::SetForeground(const QColor &color)
{
    if (color == m_foreground)
        return;
    m_foreground = color;
    emit changed();
}

void THighlighterAttributes::SetBackground(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    emit changed();
}

void THighlighterAttributes::SetStyle(int style)
{
    if (style == m_style)
        return;
    m_style = style;
    emit changed();
}
