// The ES module face of ./index.js: the same objects, named.
import velumor from './index.js';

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
