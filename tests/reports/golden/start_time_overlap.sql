SELECT ErrorLog.ErrorNo FROM ErrorLog, Error 
WHERE ErrorLog.ErrorNo = Error.ErrorNo 
AND ((StartTime >= :FromDateTime AND StartTime < :ToDateTime) OR (EndTime > :FromDateTime AND EndTime <= :ToDateTime)) 
ORDER BY StartTime DESC 
