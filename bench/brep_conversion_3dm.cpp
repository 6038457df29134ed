// links: qor_lib
// The B-rep on a 3DM load's critical path made alone, as a pool thread makes it: v3_Camera's B-rep whose
// three faces the conversion splits into 61 (its largest by faces made), converted into the kernel (its
// crease split and check included) and then made a document B-rep with its display meshes, on 1, 2, 4 and
// 8 threads of the kernel's parallelism. faces is the document B-rep's count, load the one-minute load
// average.
#include "corpus_3dm.h"

#include "fileio/ONBrepConversion.h"
#include "objects/BRep.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/opennurbs/opennurbs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace corpus_3dm;

double Tolerance(const ONX_Model& model)
{
    const double t = model.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance;
    return t > 0 ? t : 0.001;
}

// The file's B-rep of `faces` faces with the most edges, or null.
const ON_Brep* Largest(const ONX_Model& model, size_t faces)
{
    const ON_Brep* largest = nullptr;
    for (const ONX_Model_Object& mo : model.m_object_table)
        if (const ON_Brep* b = ON_Brep::Cast(mo.m_object.get()); b && b->m_F.size() == faces)
            if (!largest || b->m_E.size() > largest->m_E.size())
                largest = b;
    return largest;
}

void BM_ConvertBrep(benchmark::State& state, const char* file, size_t faces)
{
    Document();
    ONX_Model model;
    const ON_Brep* read = model.Read((kCorpus / file).c_str()) ? Largest(model, faces) : nullptr;
    if (!read)
    {
        state.SkipWithError("corpus file or B-rep missing");
        return;
    }
    IwSetThreadParallelism(static_cast<int>(state.range(0)));
    size_t made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ON_Brep copy(*read);
        state.ResumeTiming();
        ONBrepConversion conversion = ConvertONBrep({&copy}, *GetIwContext(), Tolerance(model));
        if (!conversion.valid)
        {
            state.SkipWithError(conversion.reason.c_str());
            break;
        }
        BRep::CreateOptions options;
        options.facesAlreadySplit = true;
        CRefPtr<BRep> object(BRep::Create(conversion.brep.release(), options));
        made = object ? object->GetFaces().size() : 0;
    }
    IwSetThreadParallelism(1);
    state.counters["faces"] = static_cast<double>(made);
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        state.counters["load"] = load;
}
} // namespace

BENCHMARK_CAPTURE(BM_ConvertBrep, camera_v3_three_faces, kFiles[2], 3)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
