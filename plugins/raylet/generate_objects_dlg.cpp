/*
 * Runs object lightmap generation from a modal progress dialog. A timer fires once after the
 * dialog opens and posts a Run/Cancel click. The first press starts the run, and later presses
 * only clear m_continue, which GenerateList and the generator poll. Generate sorts the jobs into
 * four passes by light set and sun, and runs them in order while scope guards change the scene and
 * restore it. Run catches and logs errors and ends the dialog as cancelled; m_result is 0 while
 * running, 1 when finished and 2 when cancelled.
 */
#include "plugins/raylet/generate_objects_dlg.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/mfc/msgbox.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/lightmap_gen.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/plugin_lparams.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/run_guards.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace Raylet {

namespace {

const UINT_PTR kStartTimer = 1;
// The run starts 500 ms after the dialog opens.
const UINT kStartDelay = 500;

// BeginLongOperation for the scope.
class LongOperation {
 public:
  explicit LongOperation(IEditorApp* app) : m_app(app) {
    if (m_app) m_app->BeginLongOperation();
  }
  ~LongOperation() {
    if (m_app) m_app->EndLongOperation();
  }
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

 private:
  IEditorApp* m_app;
};

// The sun light out of the editor lights; it goes back (to the end of the
// list) by PutBack or on leaving the scope, so that its record is never lost.
class SunOut {
 public:
  // TakeSun removes the sun from the container as the guard is built.
  explicit SunOut(CLightContainer& lights) : m_lights(lights), m_sun(lights.TakeSun()) {}
  ~SunOut() { PutBack(); }
  SunOut(const SunOut&) = delete;
  SunOut& operator=(const SunOut&) = delete;
  // The sun (null without one), back in the editor lights.
  CLightEdObject* PutBack() {
    CLightEdObject* sun = m_sun;
    // A null sun is not added. m_sun is cleared afterwards, so the destructor's PutBack adds
    // nothing a second time.
    if (sun) m_lights.Add(sun);
    m_sun = nullptr;
    return sun;
  }

 private:
  CLightContainer& m_lights;
  CLightEdObject* m_sun;
};

// Empties the model-light view on leaving: it may hold the temporary sun,
// which is deleted after the run.
class EmptyOnExit {
 public:
  explicit EmptyOnExit(CLightContainer& lights) : m_lights(lights) {}
  ~EmptyOnExit() { m_lights.Clear(); }
  EmptyOnExit(const EmptyOnExit&) = delete;
  EmptyOnExit& operator=(const EmptyOnExit&) = delete;

 private:
  CLightContainer& m_lights;
};

}  // namespace

BEGIN_MESSAGE_MAP(CGenerateObjectsDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_RUN_CANCEL, OnButtonCancel)
END_MESSAGE_MAP()

CGenerateObjectsDlg::CGenerateObjectsDlg(const std::vector<SObjectJob>* jobs, bool showMessage, CWnd* parent)
    : CDialog(IDD_GENERATE_OBJECTS, parent), m_jobs(jobs), m_showMessage(showMessage) {}

BOOL CGenerateObjectsDlg::OnInitDialog() {
  m_objectProgress.SubclassDlgItem(IDC_PROGRESS_OBJECT, this);
  m_allProgress.SubclassDlgItem(IDC_PROGRESS_ALL, this);
  if (CWnd* button = GetDlgItem(IDC_BUTTON_RUN_CANCEL)) button->EnableWindow(m_continue);
  SetTimer(kStartTimer, kStartDelay, nullptr);
  return TRUE;
}

void CGenerateObjectsDlg::OnTimer(UINT_PTR id) {
  if (id != kStartTimer) return;
  KillTimer(kStartTimer);
  // The timer click goes through the same command path as a real press, so it lands in
  // OnButtonCancel as its first press.
  PostMessageA(m_hWnd, WM_COMMAND, IDC_BUTTON_RUN_CANCEL, 0);
}

void CGenerateObjectsDlg::OnButtonCancel() {
  // Only the first press starts the run, or closes the dialog when there are no jobs; any later
  // press is a stop request.
  if (m_firstPress) {
    m_firstPress = false;
    if (m_jobs)
      Run();
    else
      EndDialog(IDCANCEL);
    return;
  }
  m_continue = false;
  m_cancelled = true;
}

void CGenerateObjectsDlg::OnCancel() {
  // While m_result is 0, closing the dialog becomes a stop request instead of ending it.
  if (m_result == 0) {
    OnButtonCancel();  // running: a cancel request
    return;
  }
  KillTimer(kStartTimer);
  EndDialog(IDCANCEL);
}

void CGenerateObjectsDlg::Run() {
  std::string text;
  try {
    Generate();
    return;
  } catch (const CEngineException& e) {
    text = e.text ? e.text : "";
  } catch (const fs::file_exception& e) {
    text = fs::file_exception::GetText(e);
  } catch (const std::exception& e) {
    text = e.what();
  }
  // Every guard has put the scene back by now.
  Log_Printf("[CGenerateObjectsDlg::Generate] run failed: %s\n", text.c_str());
  // m_result 2 marks the run as cancelled for the caller.
  m_continue = false;
  m_cancelled = true;
  m_result = 2;
  EndDialog(IDCANCEL);
}

void CGenerateObjectsDlg::Generate() {
  IPluginImpl& plugin = Plugin();
  CLightMapGen& generator = ObjectGenerator();
  CLightContainer& editorLights = plugin.EditorLights();
  CLightContainer& modelLights = plugin.ModelLights();
  m_result = 0;
  m_tried = m_succeeded = 0;
  {
    // The guards are destroyed in reverse order, so the model lights are emptied before the sun
    // guard ends; the model lights may hold the temporary sun.
    TemporarySunGuard sun(plugin, true);
    HelpersOutGuard helpers(plugin);
    // The overall bar advances one step per job tried, up to the job count.
    m_allProgress.SetRange32(0, static_cast<int>(m_jobs->size()));
    m_allProgress.SetPos(0);
    LongOperation longOperation(plugin.GetApp());
    EmptyOnExit emptyModelLights(modelLights);
    ObjectFlagsGuard flags;
    m_continue = true;
    m_cancelled = false;
    if (CWnd* button = GetDlgItem(IDC_BUTTON_RUN_CANCEL)) button->EnableWindow(TRUE);

    // A: all editor lights without the sun; B: with it; C: the free lights
    // without the sun; D: with it.
    std::vector<const SObjectJob*> passes[4];
    for (const SObjectJob& job : *m_jobs) {
      const CPluginLParams* params = CPluginLParams::Get(job.object, true);
      const bool all = !params || params->useAllEditorLights;
      const bool sunToo = !params || params->useSun;
      // Jobs using all editor lights go to pass 0 or 1, and jobs using their own lights to pass 2
      // or 3; the sun adds 1. An object without parameters lands in pass 1.
      passes[(all ? 0 : 2) + (sunToo ? 1 : 0)].push_back(&job);
    }
    auto run = [&](const std::vector<const SObjectJob*>& jobs, CLightContainer& lights) {
      GenerateList(jobs, lights, generator, flags);
    };
    CLightContainer scratch(true);
    // Passes A and B give scratch and the model lights the editor lights without the sun, then add
    // the sun for B.
    if (!passes[0].empty() || !passes[1].empty()) {
      modelLights.Clear();
      SunOut sunOut(editorLights);
      for (CLightEdObject* light : editorLights.Lights()) {
        scratch.Add(light);
        modelLights.Add(light);
      }
      run(passes[0], scratch);
      CLightEdObject* sunLight = sunOut.PutBack();
      // A stop during pass A skips pass B, though the sun is already back in the editor lights.
      if (m_continue) {
        scratch.Add(sunLight);
        modelLights.Add(sunLight);
        run(passes[1], scratch);
      }
    }
    // For passes C and D, the model lights are filled per object by CollectModelLights in
    // GenerateList.
    modelLights.Clear();
    if (m_continue) {
      SunOut sunOut(editorLights);
      plugin.CollectFreeLights(scratch);
      run(passes[2], scratch);
      CLightEdObject* sunLight = sunOut.PutBack();
      if (m_continue) {
        // Here the sun joins only scratch, not the model lights.
        scratch.Add(sunLight);
        run(passes[3], scratch);
      }
    }
    scratch.Clear();
    if (m_showMessage) {
      char message[160];
      std::snprintf(message, sizeof message, "Lightmaps generated successfully for %d of total %d objects%s",
                    m_succeeded, m_tried, m_cancelled || !m_continue ? "\nGeneration was cancelled." : "");
      AfxMessageBox(message, MB_OK);
    }
  }
  Log_Printf("[CGenerateObjectsDlg::Generate] leaving dialog\n");
  if (!m_continue) m_cancelled = true;  // stopped by a quit
  m_result = m_cancelled ? 2 : 1;
  EndDialog(m_cancelled ? IDCANCEL : IDOK);
}

void CGenerateObjectsDlg::GenerateList(const std::vector<const SObjectJob*>& jobs, CLightContainer& lights,
                                       CLightMapGen& generator, ObjectFlagsGuard& flags) {
  IPluginImpl& plugin = Plugin();
  for (const SObjectJob* job : jobs) {
    // The stop flag is checked before each object. The generator also gets &m_continue, so it can
    // see a stop while an object is in progress.
    if (!m_continue) break;
    IEngineObject* object = job->object;
    const char* name = object ? object->GetName() : nullptr;
    if (CWnd* text = GetDlgItem(IDC_STATIC_OBJECT)) text->SetWindowText(name ? name : "");
    // Objects without parameters use the default record, so their samples, texels and ambient come
    // from its defaults.
    const CPluginLParams defaults;
    const CPluginLParams* params = CPluginLParams::Get(object, true);
    if (!params) params = &defaults;
    if (!params->useAllEditorLights) plugin.CollectModelLights(object);
    flags.Set(object, 0x8, true);
    flags.Set(object, 0x1, true);
    // Every attempt counts toward m_tried, but only a true result from GenerateLightMap counts as
    // a success; both feed the closing message.
    ++m_tried;
    if (generator.GenerateLightMap(object, params->samples, plugin.objectRaytraceBoth, params->texels,
                                   params->ambient, &lights, &m_objectProgress, &m_continue))
      ++m_succeeded;
    // The bar moves on whether the object succeeded or failed.
    m_allProgress.SetPos(m_allProgress.GetPos() + 1);
  }
}

}  // namespace Raylet
