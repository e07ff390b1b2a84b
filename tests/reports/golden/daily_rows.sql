SELECT SUM(TotalInput) AS Input, SUM(NonProdIdle) AS NonProdIdleTime FROM MCStatsReport 
WHERE IsNewDay = :IsNewDay
AND (ReportDate >= :FromTime AND ReportDate <= :ToTime) 
