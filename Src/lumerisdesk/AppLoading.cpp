/*
 * Construction only sets the parent; Qt's property system reads and writes the flag.
 */
#include "AppLoading.h"

AppLoading::AppLoading(QObject* parent)
    : QObject(parent)
{
}

AppLoading::~AppLoading() = default;
