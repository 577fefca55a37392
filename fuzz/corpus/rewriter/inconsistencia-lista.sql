select i.*, substr(i.descricao_erro, 1, 250) descricao
  from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i
 order by i.data, i.especie