/*
 * Supplies the class data that the header declares for TJvComponent.
 */
#include "controls/JvComponentBase.h"

RTL_IMPLEMENT_CLASS(controls::TJvComponent)
