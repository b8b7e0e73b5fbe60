// The ES module face of ./wasm.js: the same objects, named.
import velumor from './wasm.js';

export const {
  backend,
  Resampler,
  resample,
  designFilter,
  ulawEncode,
  ulawDecode,
  alawEncode,
  alawDecode,
  createResampleStream,
  VelumorError,
  STATUS,
} = velumor;
export default velumor;
