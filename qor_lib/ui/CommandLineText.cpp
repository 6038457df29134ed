#include "ui/CommandLineText.h"

#include "runtime/ParseNumber.h"
#include "script/Expression.h"

#include <QString>

namespace
{

bool IsMeantAsScript(const std::wstring& text)
{
    return (text.size() > 7 && text.compare(0, 7, L"script:") == 0) ||
           QString::fromStdWString(text).contains(QLatin1String("qor"), Qt::CaseInsensitive);
}

CommandLineText Point(const BasePoint3D<double>& point, bool relative, bool world)
{
    CommandLineText result;
    result.type = CommandLineText_Point;
    result.point = point;
    result.relative = relative;
    result.world = world;
    return result;
}

CommandLineText Constraint(CommandLineText_Type type, double value)
{
    CommandLineText result;
    result.type = type;
    result.value = value;
    return result;
}

bool ParsePolar(const std::wstring& text, BasePoint3D<double>& point)
{
    point = {};
    return ParsePolarCoordinate(text, point.x, point.y);
}

// A point after a leading "r", "w" or "@".
bool ParsePrefixedPoint(const std::wstring& whole, const std::wstring& rest, BasePoint3D<double>& point)
{
    if (HasAngleSign(whole) ? ParsePolar(rest, point) : ParsePoint(rest, point.x, point.y, point.z))
        return true;
    return ParseExpressionPoint(rest, point.x, point.y, point.z);
}

} // namespace

CommandLineText ParseCommandLineText(const std::wstring& text)
{
    CommandLineText command;
    if (text.empty())
        return command;
    command.type = CommandLineText_Command;
    if (IsMeantAsScript(text))
        return command;

    BasePoint3D<double> point;
    double value = 0;
    const wchar_t first = text[0];
    if (first == L'r' || first == L'R' || first == L'w' || first == L'W' || first == L'@')
    {
        const bool world = first == L'w' || first == L'W';
        if (ParsePrefixedPoint(text, text.substr(1), point))
            return Point(point, !world, world);
        if (ParseExpressionNumber(text, value, nullptr))
            return Constraint(CommandLineText_Distance, value);
        return command;
    }
    if (first == L'<')
    {
        const std::wstring rest = text.substr(1);
        if (ParseNumber(rest, value) || ParseExpressionNumber(rest, value, nullptr))
            return Constraint(CommandLineText_Angle, value);
        return command;
    }
    if (HasAngleSign(text) && ParsePolar(text, point))
        return Point(point, true, false);
    if (ParsePoint(text, point.x, point.y, point.z))
        return Point(point, false, false);
    if (ParseCoordinateNumber(text, value))
        return Constraint(CommandLineText_Distance, value);
    if (ParseExpressionPoint(text, point.x, point.y, point.z))
        return Point(point, false, false);
    value = 0;
    if (ParseExpressionNumber(text, value, nullptr))
        return Constraint(CommandLineText_Distance, value);
    return command;
}
