// links: qor_lib
// The cost of a member lookup through the class tables, and of a native call
// made from a command script.
#include "script/MethodArgs.h"
#include "script/Script.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include <benchmark/benchmark.h>

namespace
{

class Counter : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(Counter)
public:
    QorVariant get_numPoints() { return QorVariant(m_Count); }
    QorVariant increment(MethodArgs&)
    {
        ++m_Count;
        return QorVariant();
    }
    int32_t m_Count = 0;
};

QOR_SCRIPTABLE_MEMBERS(Counter, QorScriptableBase)
{
    table.Getter(L"numPoints", &Counter::get_numPoints);
    table.Method(L"increment", &Counter::increment);
}

void BM_GetPropertyThroughTable(benchmark::State& state)
{
    CRefPtr<Counter> counter(new Counter);
    const std::wstring name = L"NumPoints";
    QorVariant value;
    for (auto _ : state)
    {
        counter->GetProperty(name, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetPropertyThroughTable);

void BM_NativeCallsFromScript(benchmark::State& state)
{
    CRefPtr<Counter> counter(new Counter);
    for (auto _ : state)
        ExecScript(L"for (var i = 0; i < 1000; ++i) qor.increment();", nullptr, counter.Get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NativeCallsFromScript);

} // namespace
