// Kochanek-Bartels tracks: tangents prepared at decoding, Hermite
// interpolation; rotations through D3DX squad.
#include "engine/base/track.h"
#include "platform/d3dx9/d3dx9math.h"

namespace {

D3DXQUATERNION ToD3DX(const float* q) { return {q[0], q[1], q[2], q[3]}; }

}  // namespace

template <int N>
void TCBTrack_c<N>::Prepare() {
  std::vector<TCBKey<N>>& keys = this->keys_;
  const size_t n = keys.size();
  // With two keys, each key's tangent is the full difference scaled by one minus its own tension;
  // values 0 and 4 with tensions 0 and 0.5 give out 4 and in 2.
  if (n < 2) return;
  if (n == 2) {
    for (int c = 0; c < N; ++c) {
      const float d = keys[1].value[c] - keys[0].value[c];
      keys[0].out[c] = d * (1.0f - keys[0].tension);
      keys[1].in[c] = d * (1.0f - keys[1].tension);
    }
    return;
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    TCBKey<N>& k = keys[i];
    const float t = k.tension, c = k.continuity, b = k.bias;
    // Tangents are weighted by how the two neighbouring intervals share the span: times 0, 10 and
    // 40 give inScale 0.25 and outScale 0.75, and equal times give 0.
    const float whole = this->Span(i - 1, i + 1);
    const float inScale = this->Ratio(this->Span(i - 1, i), whole);
    const float outScale = this->Ratio(this->Span(i, i + 1), whole);
    for (int j = 0; j < N; ++j) {
      const float back = k.value[j] - keys[i - 1].value[j];
      const float ahead = keys[i + 1].value[j] - k.value[j];
      k.in[j] = ((1 - t) * (1 - c) * (1 + b) * back + (1 - t) * (1 + c) * (1 - b) * ahead) * inScale;
      k.out[j] = ((1 - t) * (1 + c) * (1 + b) * back + (1 - t) * (1 - c) * (1 - b) * ahead) * outScale;
    }
  }
  // From here n >= 3, so keys 0 to 2 and n-3 to n-1 all exist; times 0, 10 and 20 give the weight
  // 0.75 - 10/40 = 0.5.
  const float firstWeight = 0.75f - this->Ratio(this->Span(0, 1), 2.0f * this->Span(0, 2));
  const float lastWeight = 0.75f - this->Ratio(this->Span(n - 2, n - 1), 2.0f * this->Span(n - 3, n - 1));
  for (int j = 0; j < N; ++j) {
    const float p0 = keys[0].value[j], p1 = keys[1].value[j], p2 = keys[2].value[j];
    // For evenly spaced values 0, 1 and 2 this gives 2 * 0.5 + 1.5 * 0 = 1, the slope per key
    // interval, before the tension scaling.
    keys[0].out[j] =
        ((p2 - p0) * firstWeight + 1.5f * ((p1 - p0) - (p2 - p0) / 2)) * (1.0f - keys[0].tension);
    const float q0 = keys[n - 3].value[j], q1 = keys[n - 2].value[j], q2 = keys[n - 1].value[j];
    keys[n - 1].in[j] =
        ((q2 - q0) * lastWeight + 1.5f * ((q2 - q1) - (q2 - q0) / 2)) * (1.0f - keys[n - 1].tension);
  }
}

template <int N>
void TCBTrack_c<N>::Interpolate(int i, float f) {
  const TCBKey<N>& a = this->keys_[i];
  const TCBKey<N>& b = this->keys_[i + 1];
  const float f2 = f * f;
  const float f3 = f2 * f;
  // These are the Hermite basis weights; at f = 0.5 they are 0.5, 0.5, 0.125 and -0.125, and the
  // tangents enter unscaled, in units of one key interval.
  const float h00 = 2 * f3 - 3 * f2 + 1;
  const float h01 = 3 * f2 - 2 * f3;
  const float h10 = f3 - 2 * f2 + f;
  const float h11 = f3 - f2;
  for (int c = 0; c < N; ++c)
    this->value_[c] = h00 * a.value[c] + h01 * b.value[c] + h10 * a.out[c] + h11 * b.in[c];
}

template class TCBTrack_c<1>;
template class TCBTrack_c<3>;

void TCBTrack4D_c::Interpolate(int i, float f) {
  const int n = static_cast<int>(keys_.size());
  // Neighbours are clamped at the ends: the first interval reuses key 0 as its predecessor, and
  // the last interval reuses key i+1 as its successor.
  const D3DXQUATERNION qa = ToD3DX(keys_[i > 0 ? i - 1 : 0].value);
  const D3DXQUATERNION qb = ToD3DX(keys_[i].value);
  const D3DXQUATERNION qc = ToD3DX(keys_[i + 1].value);
  const D3DXQUATERNION qd = ToD3DX(keys_[i >= n - 2 ? i + 1 : i + 2].value);
  D3DXQUATERNION a, b, c, out;
  // Setup derives the inner control rotations and an end rotation from the four keys; Squad then
  // moves from qb toward that end rotation by f.
  D3DXQuaternionSquadSetup(&a, &b, &c, &qa, &qb, &qc, &qd);
  D3DXQuaternionSquad(&out, &qb, &a, &b, &c, f);
  value_[0] = out.x;
  value_[1] = out.y;
  value_[2] = out.z;
  value_[3] = out.w;
}
