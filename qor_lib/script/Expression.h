#pragma once

// Numbers and points typed as expressions ("2*pi*r", "sin(30)", "(1+1) (2) (3)"), optionally relative
// to the current value ("+5" adds five).  Trigonometry works in degrees.  Expressions run in a bare
// script context of their own: no "qor" object model, and a time limit stops endless loops.

#include "script/Script.h"

#include <cstddef>
#include <string>

enum RelativeExpression_Type : int
{
    RelativeExpression_None = 0,
    RelativeExpression_Add = 1,
    RelativeExpression_Subtract = 2,
    RelativeExpression_Multiply = 3,
    RelativeExpression_Divide = 4,
};

// The relative prefix at the very start of the text: "++" or "+" add, "--" subtracts, "*"
// multiplies, "/" divides; a single "-" is a negative number, no prefix.  The prefix's length goes
// to prefixLength when given (0 without a prefix).
RelativeExpression_Type GetRelativeExpressionType(const std::wstring& text, size_t* prefixLength);
bool IsRelativeExpression(const std::wstring& text);

// Evaluates the expression, with the names as extra globals, and sets value to the result or
// combines value with it for a relative expression.  False, value unchanged, when the text is no
// valid expression, runs too long, gives no finite number, or divides by 0.
bool ParseExpressionNumber(const std::wstring& text, double& value, const ScriptGlobals* names);

// A point of two or three expressions, separated by commas outside parentheses (with a decimal
// point only) or each in its own parentheses: "1+1, 2, 3" or "(1+1) (2) (3)".  x, y and z are set to
// 0 before the coordinates are evaluated.
bool ParseExpressionPoint(const std::wstring& text, double& x, double& y, double& z);
