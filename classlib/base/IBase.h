/*
 * Gives the class library's base type, whose Boolean is plain bool.
 */
#pragma once

struct IBase {
    using Boolean = bool;
};
