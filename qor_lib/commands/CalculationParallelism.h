#pragma once

// The kernel parallelism of a factory's calculation. The calculating thread (the main thread, or the
// command processor's) waits for its calculation, so the kernel may spread the calculation's own work
// over the machine's cores: a result's display meshes face by face, its edges made to run with their trims
// on the way to OCCT. Either gives what one thread gives. Held for the calculation on the calculating
// thread; the thread's parallelism before it comes back at its end.
class CalculationParallelism
{
public:
    CalculationParallelism();
    ~CalculationParallelism();
    CalculationParallelism(const CalculationParallelism&) = delete;
    CalculationParallelism& operator=(const CalculationParallelism&) = delete;

private:
    const int m_Before;
};
